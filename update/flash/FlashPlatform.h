// The few places where the firmware update reaches the chipset itself: one PCI configuration byte, the running
// firmware's version, the keyboard and power button held off while the flash is written, the GPIO pad that asks for a
// re-flash, and the resets. They are written for the board's chipset: power management at port 0x1800, the PCI
// configuration window at 0xE0000000, a PS/2 keyboard controller and the legacy interrupt controller.
#pragma once

#include "uefi/Types.h"

// Bus, device, function and register as (bus << 20) + (device << 15) + (function << 12) + register.
constexpr u32 PciAddress(u32 bus, u32 device, u32 function, u32 offset)
{
    return (bus << 20) + (device << 15) + (function << 12) + offset;
}

u8 PciRead8(u32 address);
// (major << 16) + (minor << 8) + suffix of the running firmware; 0 without the board information service.
u32 GetBoardBiosVersion();
void LockInputWhileFlashing();
// Leaves power-button and global enables on, whatever they were before the lock.
void UnlockInputAfterFlashing();
void SetGpioPadOutputLow();
[[noreturn]] void ColdReset();
// Resets the whole platform, the management engine with it.
[[noreturn]] void GlobalReset();
