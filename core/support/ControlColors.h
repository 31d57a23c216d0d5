// The colour scheme of the setup controls: fifteen EFI text attributes, which a board maker may change through the
// hook point (GetControlColors, ui/ControlBase.h). The table is writable: while a frame creates its controls, its
// backgrounds hold the frame's own.
#pragma once

#include "core/support/Scoped.h"
#include "uefi/Types.h"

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

inline constexpr ControlColors DefaultControlColorValues{0x70, 0x08, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x01,
                                                         0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10};

// The current colours, which the engine's default hands out.
ControlColors& ControlColorTable();
// The hook point's default: the table as it stands.
void DefaultControlColors(ControlColors& colors);

// Sets every background of the table to `background` for as long as it lives, then puts the table back.
class [[nodiscard]] FrameColorPatch : Pinned {
public:
    explicit FrameColorPatch(u8 background);
    ~FrameColorPatch() { ControlColorTable() = saved_; }

private:
    ControlColors saved_;
};
