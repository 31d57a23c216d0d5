// The engine's own members of the hook points: the POST hotkey poll, the colours of the setup controls, the
// boot-to-firmware-UI request, and the adjustments of the pages at each entry into setup. The hook table attaches them;
// a board maker may attach others in their place.
#pragma once

#include <array>
#include <span>

#include "core/support/Pool.h"
#include "core/support/Scoped.h"
#include "core/support/Strings.h"
#include "platform/KeyCodeInput.h"

// The text attributes of the setup controls, by the role that reads each.
struct ControlColors {
    u8 textBackground;  // Text and option controls.
    u8 textForeground;
    u8 optionBackground;
    u8 optionForeground;
    u8 focusBackground;  // The focused control.
    u8 focusForeground;
    u8 buttonBackground;  // Reset, label, action and password controls.
    u8 buttonForeground;
    u8 selectedBackground;  // The option and tab controls read the rest.
    u8 selectedForeground;
    u8 tabForeground;
    u8 tabBackground;
    u8 tabFocusForeground;
    u8 tabTitleForeground;
    u8 disabledBackground;
};
static_assert(sizeof(ControlColors) == 15);

// The current colours. While a frame adds controls, the backgrounds hold the frame's background.
ControlColors& ControlColorTable();
inline constexpr ControlColors DefaultControlColorValues{0x70, 0x08, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x01,
                                                         0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10};
// The colours through the hook point; the board's members may change any of them.
ControlColors GetControlColors();

// Sets every background of the table to `background` for as long as it lives, then puts the table back.
class FrameColorPatch : Pinned {
public:
    explicit FrameColorPatch(u8 background);
    ~FrameColorPatch();

private:
    ControlColors saved_;
};

// Declares that the driver can boot to its user interface, and turns a pending request into the firmware-UI boot flow.
EFI_STATUS DefaultBootToFirmwareUi();
// The POST hotkey poll: DEL or F2 requests setup, F11 the boot menu, a Key#### hotkey its option, TAB leaves the logo.
void DefaultCheckPostHotkeys();
// Whether one of the POST key checks takes the key; its handler then serves the update-from-disk boot flow.
bool CheckPostKeyList(const KeyData& key);
void DefaultBeforeEfiBoot();
void DefaultControlColors(ControlColors& colors);
// At each entry into setup: the top-level and hidden pages, and the top tab list.
void DefaultEnterSetup();
void DefaultDrawPostLogo();
void DefaultBeforeUserInterface();
void DefaultPointerService();

// One page that a table names: its form set, its form, and its package list (null for any).
struct PageTableRow {
    Guid formSet;
    u16 formId;
    HiiHandle package;
};

// The tabs along the top of the setup screen, in their order; filled at the first entry into setup and kept.
std::span<const PageTableRow> TopTabList();
