// The stock firmware leaves its own logo on the screen, and describes it to the operating system in a boot graphics
// table. The setup driver draws and publishes the board's logo, so the firmware's goes from both: two tables would
// leave the operating system to guess, and the board's logo would stand beside the other one.
#pragma once

#include "uefi/Status.h"

// Blanks every display and removes the firmware's tables; EFI_NOT_FOUND when it had none.
EFI_STATUS RemoveFirmwareLogo();
