// The chipset that the driver's direct hardware accesses were written for, simulated on this machine, whose own
// chipset puts PCI configuration at 0xB0000000 and power management at 0x600: the addresses that the driver uses
// would reach nothing there, or another device. The board installs it before the driver starts.
#pragma once

#include "platform/SimulatedChipset.h"

// Also makes the board's own accesses go through it. Each installation starts from the registers' reset values.
EFI_STATUS InstallSimulatedChipset();

// The registers that the firmware update uses; the rest of the chipset reads as a bus with nothing on it.
struct SimulatedChipsetRegisters {
    u16 pm1Status = 0;
    u16 pm1Enable = 0x0120;
    u32 smiEnable = 0x0000200B;
    u32 pmTimer = 0;                 // Advances at every read, as if each took 0.1 ms.
    u32 powerManagementControl = 0;  // Device 0:31:2 register 0xAC: bit 20 makes the next reset global.
    u32 reFlashPad = 0x44000301;     // The GPIO pad that asks the next boot for a re-flash.
    u32 pciAddress = 0;
    u8 meStatusLow = 0;   // Device 0:22:0 register 0x42; its low four bits.
    u8 meStatusHigh = 0;  // Register 0x41; its high four bits.

    bool GlobalResetArmed() const { return (powerManagementControl & (1u << 20)) != 0; }
};

// What the registers hold now; a test sets the management engine's status here before the driver reads it.
SimulatedChipsetRegisters& ChipsetRegisters();
