// The modal option list: a window centred on the screen, titled with a question's prompt, that lists the question's
// options a row each, shows the chosen row with a bar and tells its owner what the user chose, or that the user
// cancelled. Up to 15 rows show at once; a longer list gets a scroll bar. The option control opens it; the popup
// list, the boot menu's popup and the header's language list derive from it.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/support/Strings.h"
#include "ui/dialogs/Window.h"
#include "ui/widgets/ScrollBar.h"

// Rows that a list shows at most at once.
inline constexpr u16 ListVisibleRows = 15;

class ListBoxBase : public WindowBase {
public:
    // With the row that the user chose, or nothing when the user cancelled.
    using ChoiceCallback = std::function<void(ListBoxBase& list, std::optional<u16> row)>;

    ListBoxBase() = default;
    ~ListBoxBase() override;

    // The question's options whose texts are not empty, and its prompt as the title. The error of reading the
    // options, or EFI_NOT_FOUND when none of them has a text: the owner opens no list then.
    EFI_STATUS Initialize(const SetupControlRecord* question) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetFocus(bool on) override { return StoreFocus(on); }

    void SetCallback(ChoiceCallback callback) { choice_ = std::move(callback); }
    // Selects the row of the option at that place in the question's list of options; an option that the list left
    // out selects the first row.
    void SelectOption(u16 option);
    // The question's option that a row shows.
    u16 OptionOfRow(u16 row) const { return row < optionIndex.size() ? optionIndex[row] : row; }

    HiiHandle package = nullptr;
    u16 selected = 0;
    u16 first = 0;
    u16 last = 0;
    std::vector<StringId> stringIds;  // The text of each row.
    std::vector<u16> optionIndex;     // The question's option that each row shows.
    bool scrollShown = false;
    std::optional<u32> textColour;
    std::optional<u32> selectedTextColour;
    std::optional<u32> barColour;
    u16 textX = 0;
    u16 textY = 0;
    u16 visibleRows = 0;
    u16 listX = 0;
    u16 listY = 0;
    u16 rowWidth = 0;
    u16 rowHeight = 0;
    u16 fontWidth = 0;
    u16 fontHeight = 0;

    u16 Count() const { return static_cast<u16>(stringIds.size()); }
    ScrollBarControl* ScrollBar() { return scrollBar.get(); }

protected:
    // Sizes and centres the window for its rows, `widthUnits` of 8 pixels wide before the list's own margin, and
    // creates the scroll bar that a long list needs.
    EFI_STATUS ComputeListGeometry(u16 widthUnits);
    // Tells the owner, with the selected row or with nothing for a cancel.
    void ReportChoice(bool chosen);
    void OnScroll(const ScrollReport& report);
    // Keeps the selection in view.
    void FollowSelection();
    Rect RowRect(u16 row) const;
    EFI_STATUS DrawRows();

    std::unique_ptr<ScrollBarControl> scrollBar;

private:
    EFI_STATUS HandlePointer(ActionObject& action);
    void MoveSelection(i32 rows);

    ChoiceCallback choice_;
};
