// The sensors behind the board's hardware monitor chip (index port 0x295, data port 0x296, banks selected through
// register 0x4E): the processor's and the board's temperature, the processor's voltage and six fan counters. They
// write their readings into the chip's registers, which the simulated chipset holds; once a second the readings drift
// a little around their levels, as real sensors do. Tests hold them still and set the registers themselves.
#pragma once

#include <array>

#include "uefi/Status.h"

struct HardwareMonitorSensors {
    bool drifting = true;
    i32 cpuHalfDegrees = 90;  // 45.0 °C.
    i32 boardDegrees = 34;
    i32 cpuVoltageSteps = 69;  // 16 mV each: 1.104 V.
    std::array<i32, 6> fanCounts{1850, 1420, 980, 0, 1210, 2310};
};

HardwareMonitorSensors& BoardHardwareMonitor();

// Sets a register of a bank, as the sensors do.
void SetHardwareMonitorRegister(u8 bank, u8 reg, u8 value);

// Writes the readings into their registers and starts the drift, whose timer runs as long as the boot does.
EFI_STATUS StartHardwareMonitor();
