// The board's key input service, over the console's Simple Text Input Ex: the keys as that reports them, with the
// keyboard's own code for each key that has one, and a record of its own when only a lock key changed.
#pragma once

#include "platform/KeyCodeInput.h"

// The key record for a key of the console. `earlierToggles` is the lock state of the key before.
KeyData TranslateKey(const EfiKeyData& key, KeyToggleState earlierToggles);

// On the console-input handle, and on the console-output handle too: the driver takes the latter for both.
EFI_STATUS InstallKeyCodeInput();
