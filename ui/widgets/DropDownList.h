// The board maker's list of choices: a skinned button is the panel, and on it rows of string-package texts, one layer
// per row, with a highlight bar on the selected row, a font and colour for the rows and another for the selected
// one, a scroll bar when there are more items than rows, and a wheel that moves the selection and the pointer with
// it. Enter or a click reports the selected row to the owner; Esc closes the list. Easy mode's option selectors and
// the tools' pickers open it as a modal popup.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/support/HiiStrings.h"
#include "ui/widgets/ScrollBar.h"
#include "ui/widgets/SkinnedButton.h"

// What the owner tells the list of its rows; the list keeps a copy.
struct [[gnu::packed]] DropDownConfig {
    u16 rowWidth;
    u16 rowHeight;
    u16 listOffsetX;  // The first row, from the panel's top-left corner.
    u16 listOffsetY;
    u16 textX;  // Where the text starts in a row with DropDownFlags::AtTextX, and the room kept before it.
    u16 textY;
    u16 iconMargin;  // On either side of the icon.
    u16 iconY;       // For owners that draw the icon; the list does not.
    u16 visibleRows;
    u16 itemCount;              // Ids in the array given to SetItems.
    u16 highlightTransparency;  // Percent.
    u8 highlightBlend;          // 0 copies the highlight bar into the row; otherwise it is blended.
    u16 rowSpacing;             // Between rows.
};
static_assert(sizeof(DropDownConfig) == 25);

enum class DropDownFlags : u32 {
    None = 0,
    CentreText = 0x02,
    RightText = 0x04,
    AtTextX = 0x08,
    RaiseOnDraw = 0x10,  // The panel and the rows go on top of every other layer at each Draw.
};
FLAG_ENUM(DropDownFlags);

// An image at a place inside the list: the highlight bar and the two icons.
struct ListImage {
    u16 x = 0;
    u16 y = 0;
    PixelImage pixels;
    bool flag = false;  // The highlight: blended. An icon: it has alpha.

    i32 Width() const { return pixels.Width(); }
    i32 Height() const { return pixels.Height(); }
};

class DropDownList : public SkinnedButton {
public:
    // Enter, or a click on a row: the row that is selected.
    using ChoiceCallback = std::function<void(DropDownList& list, u16 selected)>;

    static Result<std::unique_ptr<DropDownList>> Create();
    DropDownList() = default;
    ~DropDownList() override;

    using SkinnedButton::Initialize;
    // Focuses the list and copies the configuration.
    EFI_STATUS Initialize(const DropDownConfig& config);
    EFI_STATUS Draw() override;
    // EFI_ABORTED when Esc closes the list.
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetFocus(bool on) override;
    // The rows follow the panel, whose layer stays where it was first drawn.
    EFI_STATUS SetPosition(u16 newX, u16 newY) override;
    // The panel's state does not change with the list's.
    EFI_STATUS SetState(SkinState, SkinState) override { return EFI_SUCCESS; }

    void SetChoiceCallback(ChoiceCallback callback) { choice_ = std::move(callback); }
    // The first icon keeps room before the text and makes the rows at least as high as itself; the list does not
    // draw them, its owner may.
    EFI_STATUS SetIcons(const Guid& first, const Guid& second);
    // Creates the highlight bar in that colour, unless the owner gave one of its own.
    void SetListColors(u32 normalText, u32 selectedText, u32 highlightColour);
    void SetListFonts(u16 normalWidth, u16 normalHeight, u16 selectedWidth, u16 selectedHeight);
    // The items whose strings exist, in that order; the rows widen to the widest of them.
    EFI_STATUS SetItems(HiiHandle package, std::span<const StringId> ids);

    u16 ItemCount() const { return itemCount_; }
    u16 Pitch() const { return static_cast<u16>(rowHeight + config.rowSpacing); }
    bool Scrollable() const { return scrollable_; }
    ScrollBarControl* ScrollBar() { return scrollBar_.get(); }
    Layer* RowLayer(u16 item) { return item < rowLayers_.size() ? rowLayers_[item].get() : nullptr; }

    DropDownConfig config{};
    DropDownFlags listFlags = DropDownFlags::None;
    u16 listX = 0;
    u16 listY = 0;
    u16 rowWidth = 0;
    u16 rowHeight = 0;
    u16 selected = 0;
    u16 firstVisible = 0;
    u16 lastVisible = 0;
    u16 normalFontWidth = 0;
    u16 normalFontHeight = 0;
    u16 selectedFontWidth = 0;
    u16 selectedFontHeight = 0;
    u32 normalTextColour = 0;
    u32 selectedTextColour = 0;
    u32 highlightColour = 0;
    // The owner may give its own bar instead of SetListColors'.
    std::optional<ListImage> highlight;
    std::optional<ListImage> icon;
    std::optional<ListImage> secondIcon;

private:
    EFI_STATUS CreateRowLayers();
    void DrawRows();
    void PaintRow(u16 item, Layer& row);
    void OnScroll(const ScrollReport& report);
    void MoveUp();
    void MoveDown();
    EFI_STATUS HandlePointer(ActionObject& action);
    EFI_STATUS HandleKey(ActionObject& action);
    void Choose();

    HiiHandle package_ = nullptr;
    std::vector<StringId> ids_;
    u16 itemCount_ = 0;
    bool scrollable_ = false;
    std::unique_ptr<ScrollBarControl> scrollBar_;
    std::vector<std::unique_ptr<Layer>> rowLayers_;
    ChoiceCallback choice_;
};
