// Conditions that a test of the emulated machine asks the board's stand-ins to report: a lost CMOS clock, boots that
// failed before, an opened case, a favourite boot device with the picker on, a POST wait of 10 seconds. They come as
// the words of the firmware configuration file "opt/torvex/conditions"; without it the board reports a machine in good
// order.
#pragma once

#include "uefi/Status.h"

EFI_STATUS ApplyMachineConditions();
