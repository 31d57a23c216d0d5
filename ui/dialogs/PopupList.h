// A modal list of choices in the middle of the screen, for the POST services' popup list and the boot manager's
// choice lists: the rows are texts of a package, the list is as wide as its widest text and shows at most 15 rows at
// once, with a scroll bar beyond that. With no row to show it says so in a window of its own.
#pragma once

#include <optional>
#include <span>

#include "ui/dialogs/ListBox.h"

// A caller's item, as other drivers hand them over: items lie side by side.
struct [[gnu::packed]] PopupItem {
    StringId text;  // 0xFFFF: no text.
    u8 unread1[30];
    u8 state;
    u8 unread2[7];
};
static_assert(sizeof(PopupItem) == 40 && offsetof(PopupItem, state) == 32);

inline constexpr u8 PopupItemHidden = 2;
// The list shows no more rows than this; callers pass no more.
inline constexpr usize PopupMaximumRows = 256;

class PopupListWindow : public ListBoxBase {
public:
    using ListBoxBase::Initialize;
    // The rows of the shown items, or the window that says there is none. EFI_OUT_OF_RESOURCES when the title
    // cannot be loaded.
    EFI_STATUS Initialize(HiiHandle texts, StringId titleId, std::span<const PopupItem> shown);
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;

    bool Empty() const { return stringIds.empty(); }
    // Set when the user chose or cancelled; `chosen` is the row, or nothing for a cancel.
    bool done = false;
    std::optional<u16> chosen;

private:
    EFI_STATUS Layout(u16 cells, u16 rows);

    String emptyMessage_;
};

// *selection is the caller's index of the item to select first, and afterwards of the chosen one. EFI_ABORTED when
// the user cancelled, *selection unchanged; the error when the list could not be shown.
EFI_STATUS RunPopupList(HiiHandle texts, StringId titleId, const PopupItem* items, u16 count, u16* selection);
