// Hands the setup driver's firmware volume to the firmware's dispatcher, which loads the driver from it, and checks
// that the driver came up.
#pragma once

#include "uefi/Status.h"

EFI_STATUS DispatchSetupVolume();

// Whether the driver's protocols are installed and answer; each is logged, and so is whether its strings are
// registered, which the driver survives without.
bool SetupDriverAnswers();
