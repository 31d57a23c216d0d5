// Hooks of a few lines each: the hardware monitor's reference temperature, the signals that tell other drivers that a
// stage was reached, a CMOS token, and the calls around a boot image that another driver wants.
#pragma once

#include <array>

#include "uefi/Status.h"

namespace cmos_token {

inline constexpr u16 UserInterfaceReached = 0x8300;

}  // namespace cmos_token

inline constexpr Guid ConsoleReadyGroup = "1BB13967-8B24-411B-9828-18D285A9CC4D"_guid;

// Before the first setup or boot-menu screen: the temperature from "Setup", or from the processor's model.
u8 SetHwMonitorReference();
// Before the boot options: the processor's own reference temperature.
EFI_STATUS SetHwMonitorTjMax();
EFI_STATUS SignalSataInfoReady();
// Signals the console-ready group once a text input exists: now, or when one arrives.
void SignalConsoleReadyGroup();
EFI_STATUS ClearCmosToken8300();
EFI_STATUS CallBootImageHookBefore();
EFI_STATUS CallBootImageHookAfter();

// The processor's brand string, 48 characters (CPUID leaves 0x80000002 to 0x80000004).
std::array<char, 48> ProcessorBrandString();
// The hardware monitor's register 9 of bank 7, where the reference temperature goes.
void WriteHwMonitorReference(u8 value);

// What an earlier load of the driver left: dropped, as it belonged to that load's firmware.
void ForgetConsoleReadySignal();
