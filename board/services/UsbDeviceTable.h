// The board's table of attached USB devices, as a mainboard's USB driver publishes it: filled from the devices that
// the firmware's USB stack really found, and filled again when one arrives and once a second, so that a device that
// was unplugged leaves it.
#pragma once

#include "uefi/Status.h"

EFI_STATUS InstallUsbDeviceTable();
