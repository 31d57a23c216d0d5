// The boot menu's entries and the user's choice, which the flow that runs the menu shares with the hook points that
// show it and boot the choice.
#pragma once

#include <optional>
#include <vector>

#include "core/support/Strings.h"

inline constexpr u16 NoBootMenuSelection = 65535;

struct BootMenuState {
    // By boot-menu index, each legacy group counted by its devices. A hidden option has no name and no row, but
    // keeps its index, so that the indexes of the rows behind it still name their options.
    std::vector<std::optional<String>> names;
    u16 selection = NoBootMenuSelection;  // The boot-menu index that the user chose.
};

BootMenuState& BootMenu();

// The member of the boot-menu-choice hook point: boots the chosen entry unless the user asked for setup instead.
EFI_STATUS BootPopupMenuChoice();
