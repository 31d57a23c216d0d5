// The Timer architectural protocol: the periodic interrupt that drives the firmware's timer events.
#pragma once

#include "uefi/Status.h"

// `time` is the 100 ns units since the last tick.
using EfiTimerNotify = void(EFIAPI*)(u64 time);

struct EfiTimerArchProtocol {
    static constexpr Guid Id = "26BACCB3-6F42-11D4-BCE7-0080C73C8881"_guid;

    EFI_STATUS(EFIAPI* RegisterHandler)(EfiTimerArchProtocol* self, EfiTimerNotify notify);
    // In 100 ns units; zero stops the interrupt.
    EFI_STATUS(EFIAPI* SetTimerPeriod)(EfiTimerArchProtocol* self, u64 period);
    EFI_STATUS(EFIAPI* GetTimerPeriod)(EfiTimerArchProtocol* self, u64* period);
    EFI_STATUS(EFIAPI* GenerateSoftInterrupt)(EfiTimerArchProtocol* self);
};
static_assert(sizeof(EfiTimerArchProtocol) == 32);
