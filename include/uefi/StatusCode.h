// The Status Code protocol: progress and error codes reported to the platform.
#pragma once

#include "Flags.h"
#include "uefi/Status.h"

// The low byte is the kind of code; the top bits of an error code are its severity.
enum class StatusCodeType : u32 {
    Progress = 0x00000001,
    Error = 0x00000002,
    Debug = 0x00000003,

    ErrorMinor = 0x40000000,
    ErrorMajor = 0x80000000,
    ErrorUnrecovered = 0x90000000,
    ErrorUncontained = 0xA0000000,
};
FLAG_ENUM(StatusCodeType);
inline constexpr u32 StatusCodeTypeMask = 0x000000FF;

// A value is a class, a subclass and an operation: 0xCCSSOOOO.
using StatusCodeValue = u32;

// Extended data: this header, then `size` bytes of the kind that `type` names.
struct [[gnu::packed]] EfiStatusCodeData {
    u16 headerSize;
    u16 size;
    Guid type;
};
static_assert(sizeof(EfiStatusCodeData) == 20);

struct EfiStatusCodeProtocol {
    static constexpr Guid Id = "D2B2B828-0826-48A7-B3DF-983C006024F0"_guid;

    EFI_STATUS(EFIAPI* ReportStatusCode)(StatusCodeType type, StatusCodeValue value, u32 instance, const Guid* callerId,
                                         const EfiStatusCodeData* data);
};
static_assert(sizeof(EfiStatusCodeProtocol) == 8);
