// The chipset that the driver's direct hardware accesses were written for, simulated on this machine, whose own
// chipset puts PCI configuration at 0xB0000000 and power management at 0x600: the addresses that the driver uses
// would reach nothing there, or another device. The board installs it before the driver starts.
#pragma once

#include <array>
#include <optional>

#include "board/SmallMap.h"
#include "platform/SimulatedChipset.h"

// What the simulated devices hold. The chipset's devices are bus 0 of the PCI configuration window; the buses behind
// its bridges are the machine's own. Memory-mapped registers, the upper CMOS bank, the hardware monitor's banks, the
// super-I/O's logical devices and the MSRs keep what is written to them; a byte never written reads as the bus does
// (all ones; MSRs zero) unless the chipset gives it a power-on value. A test reads and sets them here.
struct ChipsetState {
    SmallMap<u64, u8> memory;
    SmallMap<u32, u64> msrs;
    std::array<u8, 256> upperCmos{};  // By the index written to port 0x72: the upper bank is 0x80-0xFF.
    SmallMap<u16, u8> monitor;        // Bank x 256 + register.
    u8 monitorIndex = 0;
    SmallMap<u16, u8> superIo;  // Logical device x 256 + register.
    u8 superIoIndex = 0;
    u8 superIoEntered = 0;  // The unlock sequence writes 0x87 twice.
    u8 upperCmosIndex = 0;
    // By the HD Audio codec's pin widget: whether something is plugged into that jack.
    std::array<bool, 0x20> audioJacks{};
    // The processor's brand string, in place of this machine's own, when set.
    std::optional<std::array<char, 48>> brandString;

    u8 MonitorBank() const;
    u8 SuperIoDevice() const;
    u64 ReadMemory(u64 address, u8 width) const;
    void WriteMemory(u64 address, u8 width, u64 value);
};

ChipsetState& BoardChipset();

// Also makes the board's own accesses go through it. Each installation starts from the registers' reset values;
// what the devices of ChipsetState hold outlasts it, as the board's battery-backed parts do.
EFI_STATUS InstallSimulatedChipset();

// The registers that the firmware update uses, which answer before the devices of ChipsetState.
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
