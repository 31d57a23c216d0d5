// The engine's own members of the hook points: the POST hotkey poll, the boot-to-firmware-UI request, and the
// adjustments of the pages at each entry into setup. The hook table attaches them; a board maker may attach others in
// their place.
#pragma once

#include <array>
#include <span>

#include "core/forms/TopTabs.h"
#include "core/support/Pool.h"
#include "core/support/Strings.h"
#include "platform/KeyCodeInput.h"

// Declares that the driver can boot to its user interface, and turns a pending request into the firmware-UI boot flow.
EFI_STATUS DefaultBootToFirmwareUi();
// The POST hotkey poll: DEL or F2 requests setup, F11 the boot menu, a Key#### hotkey its option, TAB leaves the logo.
void DefaultCheckPostHotkeys();
struct BootFlowRow;
// A POST key check: true when it takes the key, with the handler that then serves the update-from-disk boot flow.
using PostKeyCheck = bool (*)(char16_t character, u16 scanCode, u32 shiftState,
                              EFI_STATUS (**handler)(const BootFlowRow& row));
// The key checks, in order; the hook table lists them.
extern const std::span<const PostKeyCheck> BootFlowHandlerList;
// Whether one of the POST key checks takes the key; its handler then serves the update-from-disk boot flow.
bool CheckPostKeyList(const KeyData& key);
void DefaultBeforeEfiBoot();
// At each entry into setup: the top-level and hidden pages, and the top tab list.
void DefaultEnterSetup();
// The logo screen of a table without a logo row: the logo file, every badging image, the boot graphics table.
void DefaultDrawPostLogo();
void DefaultBeforeUserInterface();
void DefaultPointerService();
