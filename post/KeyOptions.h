// The key combinations that Key#### variables bind to boot options, as the POST hotkey poll compares them with the
// keys pressed.
#pragma once

#include <vector>

#include "core/support/KeyMapping.h"
#include "core/support/Strings.h"

struct KeyOptionHotkey {
    u16 scanCode;
    u16 character;
    u32 shiftState;  // EFI_KEY_STATE bits, with both sides of each modifier the key option names.
    u16 bootOption;
    u32 bootOptionCrc;
};

std::vector<KeyOptionHotkey>& KeyOptionHotkeys();

// Announces key options in "BootOptionSupport" and reads every valid Key#### anew.
void LoadKeyOptionHotkeys();
// Adds the Key#### of that name when its boot option exists unchanged since the key was bound to it.
void AddKeyOptionHotkey(StringView name);
