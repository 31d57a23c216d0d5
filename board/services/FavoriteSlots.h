// Publishes the board's favourite slots: the questions of its forms that a user may mark as favourites.
#pragma once

#include "uefi/Status.h"

// After the forms are written, whose prompts the slots name.
EFI_STATUS InstallFavoriteSlotTable();
