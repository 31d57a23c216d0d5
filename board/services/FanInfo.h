// The board's fan service: its six fan headers, with their names, limits and preset curves.
#pragma once

#include "uefi/Status.h"

EFI_STATUS InstallFanInfo();
