// The engine's own boot menu on the text console, a framed list of the boot-menu entries that the arrow keys move
// through: the default of the show-boot-menu and boot-menu-choice hook points, for a build that attaches no menu of
// its own there.
#pragma once

#include "uefi/Status.h"

// Shows the menu and waits for enter or escape; enter chooses the highlighted entry's boot-menu index, escape the
// first entry's.
void ShowTextBootMenu();
// Boots the chosen entry, unless setup was asked for instead.
void BootTextMenuChoice();
