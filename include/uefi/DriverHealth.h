// The Driver Health protocol: what a driver says about its own state and its controllers', and how it repairs them.
#pragma once

#include "uefi/Status.h"

enum class DriverHealthStatus : u32 {
    Healthy = 0,
    RepairRequired = 1,
    ConfigurationRequired = 2,
    Failed = 3,
    ReconnectRequired = 4,
    RebootRequired = 5,
};

// One message of a driver; a list of them ends with a null package.
struct EfiDriverHealthHiiMessage {
    HiiHandle package;
    StringId stringId;
    u64 messageCode;
};
static_assert(sizeof(EfiDriverHealthHiiMessage) == 24);

struct EfiDriverHealthProtocol {
    static constexpr Guid Id = "2A534210-9280-41D8-AE79-CADA01A2B127"_guid;

    using RepairProgress = EFI_STATUS(EFIAPI*)(usize value, usize limit);

    // The message list is the caller's to free.
    EFI_STATUS(EFIAPI* GetHealthStatus)(EfiDriverHealthProtocol* self, EfiHandle controller, EfiHandle child,
                                        DriverHealthStatus* status, EfiDriverHealthHiiMessage** messages,
                                        HiiHandle* form);
    EFI_STATUS(EFIAPI* Repair)(EfiDriverHealthProtocol* self, EfiHandle controller, EfiHandle child,
                               RepairProgress progress);
};
static_assert(sizeof(EfiDriverHealthProtocol) == 16);
