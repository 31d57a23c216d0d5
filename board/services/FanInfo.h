// The board's fan service: its six fan headers, with their names in each language of setup, their limits and their
// preset curves.
#pragma once

#include "uefi/Status.h"

EFI_STATUS InstallFanInfo();
