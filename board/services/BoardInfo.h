// Publishes the reference board's model name and firmware version, which the banner, profiles and updates read.
#pragma once

#include "uefi/Status.h"

EFI_STATUS InstallBoardInfo();
