// The board maker's paged and reorderable list: a column of item buttons, each with a word-wrapped label and an order
// number 1..n, of which a window of rows shows at a time. Arrow buttons page the window; an item may carry a small
// toggle button drawn into it. The increase and decrease keys swap the selected item with its neighbour, and the
// pointer drags an item past its neighbours. Easy mode's boot-priority panel builds on it: the orders are the boot
// priorities, and the owner loads and stores them through hooks.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/support/Strings.h"
#include "ui/widgets/Button.h"

// The owner's configuration; the list writes firstRowY itself.
struct [[gnu::packed]] ItemListConfig {
    u16 itemCount;
    u16 visibleRows;
    u16 orderCount;      // Items whose order is higher never show.
    u16 overlapDivisor;  // A dragged item passes a neighbour that it covers by more than 1/overlapDivisor.
    u16 rowSpacing;
    u8 reserved0;
    u16 maxLines;  // Label lines shown at most.
    u16 textX;
    u16 textY;            // The label's top margin.
    u16 fullLineSpacing;  // Between the lines of a label that fills maxLines.
    u16 reserved1;
    u16 rightMargin;  // The label wraps at the list's width less this and textX.
    u16 reserved2;
    u16 bottomMargin;  // Kept free below the label.
    u16 normalFontWidth;
    u16 normalFontHeight;
    u16 selectedFontWidth;
    u16 selectedFontHeight;
    u16 toggleX;  // The toggle, from its item's top-left corner.
    u16 toggleY;
    u16 reserved3;
    u16 reserved4;
    u16 firstRowY;
};
static_assert(sizeof(ItemListConfig) == 45);

// The images of the items or of the toggles: two files, or with ItemListImageMode::OwnImages two buffers of the
// owner's, which the list copies.
struct ItemImageSpec {
    Guid normal{};
    Guid focused{};
    u16 width = 0;
    u16 height = 0;  // The item's height.
    ConstSurface normalPixels{};
    ConstSurface focusedPixels{};
};

struct ArrowImageSpec {
    Guid upNormal{};
    Guid upFocused{};
    Guid downNormal{};
    Guid downFocused{};
    u16 arrowHeight = 0;
};

enum class ItemListStyle : u32 {
    None = 0,
    Toggles = 0x1,       // Every item carries a toggle.
    InertToggles = 0x2,  // The toggles show but do not react.
};
FLAG_ENUM(ItemListStyle);

class ItemList;

// One item: its place in the order, its button and toggle, the drag in progress and its wrapped label in both fonts.
struct ItemListEntry {
    // What Enter and a click on the item do; the default notes it in the list's itemClicked.
    using Callback = std::function<void(ItemList& list, u16 index)>;

    u16 order = 0;  // 1-based.
    std::unique_ptr<ButtonControl> button;
    std::unique_ptr<ButtonControl> toggle;
    u8 dragOffset = 0;  // Pointer y less the button's y when a drag started; the item is dragged while it is not 0.
    bool locked = false;
    String label;        // What the button shows; the button keeps only a pointer to it.
    String toggleLabel;  // Likewise for the toggle.
    // The label wrapped in each font, up to maxLines lines, and the spacing between its lines.
    std::vector<String> normalLines;
    std::vector<String> selectedLines;
    i32 normalLineSpacing = 0;
    i32 selectedLineSpacing = 0;
    Callback callback;

    bool Dragged() const { return dragOffset != 0; }
};

// The selection and the orders shown, both ends included.
struct ItemListWindow {
    u16 selected = 0;  // An item's index.
    u16 firstVisible = 1;
    u16 lastVisible = 0;
    bool ignoreNextPointer = false;
};

class ItemList : public ControlBase {
public:
    using ItemHook = std::function<void(ItemList& list, u16 index)>;
    using OrderHook = std::function<void(ItemList& list)>;

    // The image mode of item buttons whose two images the list gives them from ItemImageSpec's buffers.
    static constexpr ButtonImageMode OwnImages = ButtonImageMode::TwoStatesSized;

    static Result<std::unique_ptr<ItemList>> Create();
    ItemList() = default;
    ~ItemList() override;

    // Installs a default configuration of four rows; owners configure the list with SetConfig and SetItemStyle, and
    // the answer is EFI_UNSUPPORTED.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    // Refused while the list's question is not active.
    EFI_STATUS SetFocus(bool on) override;
    // The items keep their place; the arrows move with the list.
    EFI_STATUS SetPosition(u16 newX, u16 newY) override;

    EFI_STATUS SetConfig(const ItemListConfig& newConfig);
    // Label ids of the own string package, by item; the next Draw relabels the items.
    void SetLabels(std::vector<StringId> ids);
    EFI_STATUS SetItemStyle(ButtonImageMode mode, const ItemImageSpec* spec, const ArrowImageSpec* arrows);
    EFI_STATUS SetToggleStyle(ButtonImageMode mode, const ItemImageSpec& spec);
    void SetItemColors(u32 first, u32 second, u32 third);
    // Runs the load hook, then places the items by their new orders.
    EFI_STATUS LoadOrder();
    EFI_STATUS StoreOrder();

    // The index of the first item of that order, or none.
    std::optional<u16> FindByOrder(u16 order) const;
    // Moves the item's button to a row of the window.
    void PositionItem(u16 item, i16 row);
    // Wraps the item's label again, after its owner changed it.
    void WrapItemText(u16 item);

    u16 ItemCount() const { return static_cast<u16>(items.size()); }
    u16 ItemHeight() const { return itemSpec_ ? itemSpec_->height : 0; }
    u16 Pitch() const { return static_cast<u16>(ItemHeight() + config.rowSpacing); }
    ButtonControl* UpArrow() { return up_.get(); }
    ButtonControl* DownArrow() { return down_.get(); }

    ItemListConfig config{};
    std::vector<ItemListEntry> items;
    ItemListWindow window;
    bool arrowsNeeded = false;
    ItemListStyle style = ItemListStyle::None;
    std::vector<StringId> toggleLabelIds;
    // One entry, or one per item when toggleSpecHook builds them.
    std::vector<ItemImageSpec> toggleSpecs;
    std::array<u32, 3> colours{};
    bool itemClicked = false;
    bool toggleClicked = false;
    u32 dragCounter = 0;

    // Run for every item and toggle as its button is made; the default item hook numbers the items in their order.
    ItemHook itemInitHook;
    ItemHook toggleInitHook;
    OrderHook loadOrderHook;
    OrderHook storeOrderHook;
    // True forbids moving the dragged item down past that item.
    std::function<bool(ItemList& list, u16 target)> reorderVetoHook;
    std::function<void(ItemList& list, const ItemImageSpec& spec)> toggleSpecHook;
    // Paints the item's layer instead of the plain copy of its image.
    ItemHook itemPaintHook;

private:
    void CreateItems();
    void RepositionItems(std::optional<u16> skip = std::nullopt);
    void ApplyItemColours(u16 index);
    EFI_STATUS PaintItem(u16 index);
    void DrawToggles();
    void CreateArrows();
    void ScrollUp();
    void ScrollDown();
    void ScrollIntoView(u16 order);
    EFI_STATUS HandleKey(ActionObject& action);
    EFI_STATUS HandlePointerOn(u16 index, ActionObject& action, bool& toggleHandled);
    bool MoveWithPointer(u16 index, const ActionObject& action);
    void Reorder(u16 dragged);
    void SelectIndex(u16 index);
    bool IsSelectedDragged() const;

    std::optional<ItemImageSpec> itemSpec_;
    std::optional<ArrowImageSpec> arrowSpec_;
    ButtonImageMode itemMode_ = OwnImages;
    ButtonImageMode toggleMode_ = ButtonImageMode::TwoStates;
    PixelImage itemImage_;
    PixelImage itemFocusImage_;
    std::vector<StringId> labelIds_;
    bool labelsChanged_ = false;
    bool pressOnToggle_ = false;
    std::unique_ptr<ButtonControl> up_;
    std::unique_ptr<ButtonControl> down_;
};
