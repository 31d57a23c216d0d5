// The Watchdog Timer architectural protocol, behind the boot services' SetWatchdogTimer.
#pragma once

#include "uefi/Status.h"

// Called when the watchdog expires, before the platform resets; `time` is the period in 100 ns units.
using EfiWatchdogTimerNotify = void(EFIAPI*)(u64 time);

struct EfiWatchdogTimerArchProtocol {
    static constexpr Guid Id = "665E3FF5-46CC-11D4-9A38-0090273FC14D"_guid;

    EFI_STATUS(EFIAPI* RegisterHandler)(EfiWatchdogTimerArchProtocol* self, EfiWatchdogTimerNotify notify);
    // In 100 ns units; zero disables the watchdog.
    EFI_STATUS(EFIAPI* SetTimerPeriod)(EfiWatchdogTimerArchProtocol* self, u64 period);
    EFI_STATUS(EFIAPI* GetTimerPeriod)(EfiWatchdogTimerArchProtocol* self, u64* period);
};
static_assert(sizeof(EfiWatchdogTimerArchProtocol) == 24);
