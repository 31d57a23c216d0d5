// Milestones and errors reported to the firmware's status-code service.
#pragma once

#include "uefi/StatusCode.h"

// The kinds of report that the engine sends.
namespace StatusCodeKind {

inline constexpr StatusCodeType Progress = StatusCodeType::Progress;
inline constexpr StatusCodeType MinorError = StatusCodeType::Error | StatusCodeType::ErrorMinor;
inline constexpr StatusCodeType MajorError = StatusCodeType::Error | StatusCodeType::ErrorMajor;

}  // namespace StatusCodeKind

enum class StatusCode : u32 {
    SetupKeyPressed = 0x00008101,
    InputWait = 0x03050006,
    UserSetup = 0x03050007,
    ReadyToBoot = 0x03051001,  // As an error: the password prompt failed.
    BootOptionLoadError = 0x03051002,
    BootOptionStartError = 0x03051003,
    PasswordPrompt = 0x03051006,
};

EFI_STATUS SendStatusCode(StatusCodeType type, StatusCode code);
