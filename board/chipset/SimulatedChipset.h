// The chipset that the driver's direct hardware accesses were written for, simulated on this machine, whose own
// chipset puts PCI configuration at 0xB0000000 and power management at 0x600: the addresses that the driver uses
// would reach nothing there, or another device. The board installs it before the driver starts.
#pragma once

#include "platform/SimulatedChipset.h"

// Also makes the board's own accesses go through it.
EFI_STATUS InstallSimulatedChipset();
