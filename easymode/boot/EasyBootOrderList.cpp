/*
 * Shows a boot option list in a tile and lets the user reorder, disable and enable options and the
 * devices of legacy options. Entries keep the model's item index from end to end; only their
 * 1-based order changes, so a clicked or dragged entry maps straight back to the model. Initialize
 * builds the lists up front, state_ says which one is current, and Enter switches by unlinking the
 * layers and dealing the orders again from the model. An action goes from HandleAction to the
 * current list, whose orders are then read back and committed to the model. Draw first takes over
 * changes to the cached variables, then draws the list and, during a drag, an enlarged copy of the
 * item on a layer of its own.
 */
#include "easymode/boot/EasyBootOrderList.h"

#include <algorithm>

#include "ActionCode.h"
#include "core/support/Event.h"
#include "core/support/HiiStrings.h"
#include "easymode/TileDrawing.h"
#include "render/Frames.h"
#include "render/GraphicsContext.h"
#include "render/Shapes.h"
#include "render/layout/ThemeImages.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "strings/EasyTiles.h"
#include "strings/SetupLoop.h"
#include "ui/ActionObject.h"

namespace {

// The first entry is also the fallback, for a screen that matches neither size and for a missing
// graphics context, so the order of the two entries matters to ChooseBootListLayout and
// Initialize.
constexpr std::array<BootListLayout, 2> Layouts{{
    {.screenWidth = 1024,
     .screenHeight = 768,
     .arrows = Theme1024::BootListArrows,
     .icons = Theme1024::BootKindIcons,
     .focusedIcons = Theme1024::BootKindIconsFocused,
     .largeIcons = Theme1024::BootKindLargeIcons,
     .grip = Theme1024::BootListGrip,
     .focusedGrip = Theme1024::BootListGripFocused,
     .back = Theme1024::BootListBack,
     .focusedBack = Theme1024::BootListBackFocused,
     .shadow = Theme1024::BootListShadow,
     .titleFont = 15,
     .maxLines = 2,
     .itemHeight = 52,
     .arrowHeight = 16,
     .innerBorder = 1,
     .sideMargin = 8,
     .topMargin = 4,
     .rowGap = 4,
     .fullLineSpacing = 4,
     .iconAreaWidth = 38,
     .iconHeight = 38,
     .iconGap = 2,
     .otherFont = 13,
     .currentFont = 15,
     .floatWidth = 258,
     .floatHeight = 56,
     .floatWidthStep = 6,
     .floatHeightStep = 3},
    {.screenWidth = 1920,
     .screenHeight = 1080,
     .arrows = Theme1920::BootListArrows,
     .icons = Theme1920::BootKindIcons,
     .focusedIcons = Theme1920::BootKindIconsFocused,
     .largeIcons = Theme1920::BootKindLargeIcons,
     .grip = Theme1920::BootListGrip,
     .focusedGrip = Theme1920::BootListGripFocused,
     .back = Theme1920::BootListBack,
     .focusedBack = Theme1920::BootListBackFocused,
     .shadow = Theme1920::BootListShadow,
     .titleFont = 25,
     .maxLines = 2,
     .itemHeight = 79,
     .arrowHeight = 29,
     .innerBorder = 2,
     .sideMargin = 15,
     .topMargin = 6,
     .rowGap = 6,
     .fullLineSpacing = 7,
     .iconAreaWidth = 48,
     .iconHeight = 52,
     .iconGap = 8,
     .otherFont = 21,
     .currentFont = 23,
     .floatWidth = 511,
     .floatHeight = 87,
     .floatWidthStep = 8,
     .floatHeightStep = 4},
}};

// The items are painted over the tile's panel at this opacity.
constexpr u32 ItemOpacity = 153;
constexpr u32 TitleColour = CopperText;
constexpr u32 TextColour = 0xA9A9A9;
constexpr u32 HighlightTextColour = 0xFAFAFA;
// An item's face: a dark gradient, and the highlighted one, which the floating item wears too, in copper.
constexpr u32 ItemOutline = 0x463D36;
constexpr u32 ItemTop = 0x311100;
constexpr u32 ItemBottom = 0x000000;
constexpr u32 HighlightedItemTop = 0xFFAC7F;
constexpr u32 HighlightedItemBottom = 0x290505;
// The corner image stands this far inside the list's right edge.
constexpr i32 CornerInset = 2;
// A title line is this much taller than its font; the floating item's text is this much larger than the list's.
constexpr i32 TitleLeading = 6;
constexpr u16 FloatFontGrowth = 1;
// The floating item's shadow, in the order of the layout's images.
constexpr usize ShadowBottomLeft = 0;
constexpr usize ShadowTopRight = 1;
constexpr usize ShadowCorner = 2;
// The bottom and right pieces are tiled along their edges. Their height and width are also what
// the floating layer has beyond its largest body, so BuildFloatFrames and DrawFloat must use the
// same two indices.
constexpr usize ShadowBottom = 3;
constexpr usize ShadowRight = 4;

// The strings of the item texts are kept from one easy page to the next, so that building the page again adds none.
constinit std::array<StringId, 96> reusableTextIds{};

// The counterpart of SetOrders: one order for each entry, by entry index, which is the form that
// the model's commit methods take and its position methods return. The two can therefore be
// compared directly after a commit.
std::vector<u16> OrdersOf(const ItemList& list)
{
    std::vector<u16> orders;
    for (const ItemListEntry& item : list.items)
        orders.push_back(item.order);
    return orders;
}

// Writes the orders and how many of them are shown; the callers follow it with LoadOrder. An entry
// whose order lies above `shown` stays in the list but out of sight. With two enabled options and
// one disabled, the orders are 1 and 2, 3 for the separator and 4 for the disabled option, and
// `shown` is 3.
void SetOrders(ItemList& list, const std::vector<u16>& orders, u16 shown)
{
    for (usize index = 0; index < list.items.size() && index < orders.size(); ++index)
        list.items[index].order = orders[index];
    list.config.orderCount = shown;
    // A current item that is no longer shown gives way to the first one that is.
    if (list.window.selected >= list.items.size() || list.items[list.window.selected].order > shown ||
        list.items[list.window.selected].order == 0)
        list.window.selected = list.FindByOrder(list.window.firstVisible).value_or(0);
}

// The items that `ids` names come first, in that order; all others after them.
std::vector<u16> LeadingOrders(usize count, std::span<const u16> ids)
{
    // An order of 0 marks an entry that has no place yet, which works because places start at 1.
    // With a count of 4 and ids 2 and 0, entry 2 gets 1, entry 0 gets 2, and the rest follow by
    // index: the result is 2, 3, 1, 4. The ids must lie below the count, as they index the vector
    // unchecked.
    std::vector<u16> orders(count, 0);
    u16 next = 1;
    for (const u16 index : ids)
        orders[index] = next++;
    for (u16& order : orders)
        if (order == 0)
            order = next++;
    return orders;
}

// Accepts a null button and one without a layer, as a list has no item buttons before its first
// draw.
void Unlink(ButtonControl* button)
{
    if (button && button->GetLayer())
        UnlinkLayer(*button->GetLayer());
}

// Takes the list's rows and arrows off the screen without touching its orders, selection or
// labels, so the same list can be shown again later.
void HideList(ItemList* list)
{
    if (!list)
        return;
    for (ItemListEntry& item : list->items)
        Unlink(item.button.get());
    Unlink(list->UpArrow());
    Unlink(list->DownArrow());
}

// The last row needs no gap below it, so one gap is added to the height before dividing. With
// items of 52, gaps of 4 and a height of 276, 280 / 56 gives 5 rows. A sixth item brings in the
// arrows, each 16 high with a gap towards the rows: (276 - 32 - 4) / 56 leaves 4.
u16 RowsFor(i32 height, u16 count, bool alwaysScrolls, const BootListLayout& layout)
{
    const i32 pitch = layout.itemHeight + layout.rowGap;
    i32 rows = (height + layout.rowGap) / pitch;
    if (alwaysScrolls || count > rows)
        rows = (height - 2 * layout.arrowHeight - layout.rowGap) / pitch;
    // A rectangle too low for one item still gets a row, so the visible count never becomes zero
    // or wraps around in the cast from a negative value.
    return static_cast<u16>(std::max(rows, 1));
}

// Separator, Uefi and OtherLegacy have no title of their own and take the default one.
StringId TitleOf(BootItemKind kind)
{
    switch (kind) {
    case BootItemKind::Floppy:
        return Str::FloppyBbsPriorities;
    case BootItemKind::HardDisk:
        return Str::HardDriveBbsPriorities;
    case BootItemKind::CdDvd:
        return Str::CdDvdBbsPriorities;
    case BootItemKind::Pcmcia:
        return Str::PcmciaBbsPriorities;
    case BootItemKind::Usb:
        return Str::UsbBbsPriorities;
    case BootItemKind::Network:
        return Str::NetworkBbsPriorities;
    case BootItemKind::Bev:
        return Str::BevBbsPriorities;
    default:
        return Str::UnknownBbsPriorities;
    }
}

}  // namespace

// The match is exact: 1920 by 1080 and 1920 by 1200 get the large layout, and everything else the
// small one, a 2560 by 1440 screen included. The reference points into a constant table, so the
// caller may keep its address.
const BootListLayout& ChooseBootListLayout(u32 screenWidth, u32 screenHeight)
{
    if (screenWidth == 1920 && (screenHeight == 1080 || screenHeight == 1200))
        return Layouts[1];
    return Layouts[0];
}

// The new control has an empty model, and until Initialize has filled it Draw, SetFocus and
// HandleAction return at once.
Result<std::unique_ptr<EasyBootOrderList>> EasyBootOrderList::Create()
{
    return TryMake<EasyBootOrderList>();
}

// The layers are unlinked while the lists, the back button and the corner that own them still
// exist.
EasyBootOrderList::~EasyBootOrderList()
{
    HideAll();
}

EFI_STATUS EasyBootOrderList::Initialize(const BootListGeometry& geometry)
{
    const GraphicsContext* context = Graphics();
    // From here on layout_ points at one of the table's entries, so the other methods use it
    // without a null check.
    layout_ = context ? &ChooseBootListLayout(context->width, context->height) : &Layouts[0];
    geometry_ = geometry;
    x = geometry.x;
    y = geometry.y;
    width = geometry.width;
    height = geometry.height;
    TRY(model_.Build());
    // With no boot options the lists, the back button and the corner are never made. That counts
    // as success, and it is why the public methods test the model first before they touch those
    // members.
    if (model_.Empty())
        return EFI_SUCCESS;
    state_ = BootListState::Options;
    // The pictures must be loaded before the lists are built: BuildLists takes the header height
    // from the large icon and positions corner_, which is created here, and MakeList takes the
    // text's right margin from the grip's width.
    TRY(LoadImages());
    auto back = TRY(CreateButton([this](ButtonControl&, ActionObject&) { Back(); }, 0, 0));
    const std::array backImages{layout_->back, layout_->focusedBack};
    TRY(back->SetImage(ButtonImageMode::TwoStates, backImages));
    back_ = std::move(back);
    return BuildLists();
}

// Unreadable pictures are tolerated, while a failure to allocate the float's or the corner's
// pixels ends Initialize with that status.
EFI_STATUS EasyBootOrderList::LoadImages()
{
    for (usize kind = 0; kind < BootItemKindCount; ++kind) {
        // A picture that cannot be read leaves its place empty.
        if (auto icon = LoadImageByGuid(layout_->icons[kind]))
            icons_[kind].normal = std::move(icon->pixels);
        if (auto icon = LoadImageByGuid(layout_->focusedIcons[kind]))
            icons_[kind].focused = std::move(icon->pixels);
        if (auto icon = LoadImageByGuid(layout_->largeIcons[kind]))
            largeIcons_[kind] = std::move(icon->pixels);
    }
    if (auto grip = LoadImageByGuid(layout_->grip))
        grip_.normal = std::move(grip->pixels);
    if (auto grip = LoadImageByGuid(layout_->focusedGrip))
        grip_.focused = std::move(grip->pixels);

    for (usize piece = 0; piece < shadow_.size(); ++piece)
        if (auto image = LoadImageByGuid(layout_->shadow[piece]))
            shadow_[piece] = std::move(image->pixels);
    // This needs the grip and the shadow pieces already in place, since it draws the grip into the
    // bodies and sizes the layer by the shadow.
    TRY(BuildFloatFrames());

    // The corner takes the size of the Separator kind's picture, and DrawCorner centres the other
    // kinds' pictures in it. When that picture is missing the layer is still at least one pixel
    // each way.
    const PixelImage& large = largeIcons_[0];
    std::unique_ptr<Layer> corner;
    TRY(CreateLayer(corner));
    corner->SetPixels(TRY(PixelImage::Allocate(std::max(large.Width(), 1), std::max(large.Height(), 1))));
    corner->callback = LayerCallback::ClearDirtyAfterBlit;
    corner_ = std::move(corner);
    return EFI_SUCCESS;
}

// Makes the option lists and, for each legacy option that has devices, a pair of device lists, so
// that changing the state later allocates no list and cannot fail for want of one.
EFI_STATUS EasyBootOrderList::BuildLists()
{
    const BootListLayout& look = *layout_;
    // The lists below the top level leave a band free for the back button, the title and the
    // corner picture. The picture sets its height, but it is at least an arrow and two margins: 16
    // + 2 * 4 = 24 in the small layout.
    const i32 innerTop = std::max(largeIcons_[0].Height(), look.arrowHeight + 2 * look.topMargin);
    optionsRect_ = {geometry_.x + look.sideMargin, geometry_.y + look.topMargin, geometry_.width - 2 * look.sideMargin,
                    geometry_.height - 2 * look.topMargin};
    innerRect_ = {geometry_.x + look.sideMargin, geometry_.y + innerTop, geometry_.width - 2 * look.sideMargin,
                  geometry_.height - innerTop};
    corner_->x = geometry_.x + geometry_.width - corner_->Width() - CornerInset;
    corner_->y = geometry_.y;

    // This count includes the separator, which has an entry in both option lists so that their
    // indices agree with the model's.
    const u16 count = model_.Count();
    options_ = TRY(MakeList(count, optionsRect_, false, true));
    LoadOptionOrder(*options_);
    disabledOptions_ = TRY(MakeList(count, innerRect_, true, false));
    LoadDisabledOptionOrder(*disabledOptions_);

    // There is one slot for each model item, so that an option's index finds its lists directly.
    // Slots of options without devices, and the separator's, stay empty, and a null `devices`
    // pointer is what the other methods test for.
    deviceLists_.clear();
    deviceLists_.resize(count);
    // The separator is the last item, so stopping before it covers the options exactly.
    for (u16 option = 0; option < model_.SeparatorIndex(); ++option) {
        const BootPriorityItem& item = model_.Item(option);
        if (!item.legacy || item.devices.empty())
            continue;
        // The extra entry is \"Disabled\", whose index equals the number of devices. With three
        // devices the entries are 0 to 2 and \"Disabled\" is 3.
        const u16 entries = static_cast<u16>(item.devices.size() + 1);
        DeviceLists& lists = deviceLists_[option];
        lists.devices = TRY(MakeList(entries, innerRect_, false, true));
        LoadDeviceOrder(option, *lists.devices);
        lists.disabled = TRY(MakeList(entries, innerRect_, true, false));
        LoadDisabledDeviceOrder(option, *lists.disabled);
    }
    // The labels come last because this call dereferences both option lists and fills the device
    // lists that exist by then.
    UpdateOptionTexts();
    return EFI_SUCCESS;
}

// Makes one list with its look but without orders or labels, which the Load methods and
// UpdateOptionTexts supply. `alwaysScrolls` keeps room for the arrows however few items there are,
// and `grips` widens the right margin so that the text ends before the grip.
Result<std::unique_ptr<ItemList>> EasyBootOrderList::MakeList(u16 itemCount, const Rect& rect, bool alwaysScrolls,
                                                              bool grips)
{
    const BootListLayout& look = *layout_;
    auto list = TRY(ItemList::Create());
    const u16 rows = RowsFor(rect.height, itemCount, alwaysScrolls, look);
    const u16 border = look.innerBorder;
    const u16 gripWidth = grips ? static_cast<u16>(grip_.normal.Width()) : 0;
    // The text starts after the border and the icon area with a gap on each side of it: 2 * 2 + 38
    // + 1 = 43 in the small layout. DrawFloat reads the same textX and textY, so a dragged item's
    // text keeps its place relative to the body.
    TRY(list->SetConfig({.itemCount = itemCount,
                         .visibleRows = rows,
                         .orderCount = itemCount,
                         .overlapDivisor = 2,
                         .rowSpacing = look.rowGap,
                         .reserved0 = 0,
                         .maxLines = look.maxLines,
                         .textX = static_cast<u16>(2 * look.iconGap + look.iconAreaWidth + border),
                         .textY = border,
                         .fullLineSpacing = look.fullLineSpacing,
                         .reserved1 = border,
                         .rightMargin = static_cast<u16>(border + gripWidth),
                         .reserved2 = border,
                         .bottomMargin = border,
                         .normalFontWidth = look.otherFont,
                         .normalFontHeight = look.otherFont,
                         .selectedFontWidth = look.currentFont,
                         .selectedFontHeight = look.currentFont,
                         .toggleX = static_cast<u16>(look.iconGap + border),
                         .toggleY = static_cast<u16>((look.itemHeight - look.iconHeight) / 2),
                         .reserved3 = 0,
                         .reserved4 = 0,
                         .firstRowY = 0}));
    // RowsFor has already given up the arrows' space in this case, so the list is told to use it
    // even when the items would fit.
    if (alwaysScrolls)
        list->arrowsNeeded = true;

    // The two faces of every item.
    GradientBox box{.width = rect.width,
                    .height = look.itemHeight,
                    .style = BoxStyle::VerticalGradient | BoxStyle::Outline | BoxStyle::WholeRect,
                    .outline = ItemOutline,
                    .startColour = ItemTop,
                    .endColour = ItemBottom};
    PixelImage normal;
    TRY(DrawGradientBox(box, normal, rect.width, look.itemHeight));
    box.startColour = HighlightedItemTop;
    box.endColour = HighlightedItemBottom;
    PixelImage focused;
    TRY(DrawGradientBox(box, focused, rect.width, look.itemHeight));
    const ItemImageSpec spec{.width = static_cast<u16>(rect.width),
                             .height = look.itemHeight,
                             .normalPixels = normal.View(),
                             .focusedPixels = focused.View()};
    const ArrowImageSpec arrows{.upNormal = look.arrows[0],
                                .upFocused = look.arrows[1],
                                .downNormal = look.arrows[2],
                                .downFocused = look.arrows[3],
                                .arrowHeight = look.arrowHeight};
    TRY(list->SetItemStyle(ItemList::OwnImages, &spec, &arrows));
    list->SetItemColors(TextColour, HighlightTextColour, HighlightTextColour);
    // The buttons are made at the first draw: the list is in its place before.
    list->SetPosition(static_cast<u16>(rect.x), static_cast<u16>(rect.y));
    list->SetDimensions(static_cast<u16>(rect.width), static_cast<u16>(rect.height));
    // The hook captures this object, which owns the list, so the list must not be handed to an
    // owner that outlives it.
    list->itemPaintHook = [this](ItemList& owner, u16 index) { PaintItem(owner, index, true); };
    return list;
}

// The index just past the devices is the \"Disabled\" entry, which wears the separator's icon; a
// real device wears that of its option, as a group holds devices of one kind.
BootItemKind EasyBootOrderList::DeviceKind(u16 option, u16 device) const
{
    const BootPriorityItem& item = model_.Item(option);
    return device < item.devices.size() ? item.kind : BootItemKind::Separator;
}

// Blends the icon and the grip into the button's two state images rather than into its layer, so
// PaintItem gets them with whichever face it copies. It is called from the item init hooks, and
// does nothing for an entry without a button.
void EasyBootOrderList::PaintIcons(ItemList& list, u16 index, BootItemKind kind, bool grip)
{
    ButtonControl* button = list.items[index].button.get();
    if (!button)
        return;
    const BootListLayout& look = *layout_;
    const ItemImages& icon = icons_[static_cast<usize>(kind)];
    // Both faces are placed by the normal pictures' sizes, so that icon and grip do not shift when
    // the highlight changes. A focused picture of another size would sit off centre.
    const i32 iconX = look.iconGap + look.innerBorder + (look.iconAreaWidth - icon.normal.Width()) / 2;
    const i32 iconY = (look.itemHeight - icon.normal.Height()) / 2;
    const i32 gripX = button->width - look.innerBorder - grip_.normal.Width() - 1;
    const i32 gripY = (look.itemHeight - 2 * look.innerBorder - grip_.normal.Height()) / 2;
    for (usize face = 0; face < 2; ++face) {
        Surface pixels = button->StateImage(face).View();
        const PixelImage& picture = face == 0 ? icon.normal : icon.focused;
        if (!picture.Empty())
            BlendBufferRect(picture.View(), true, pixels, iconX, iconY);
        const PixelImage& handle = face == 0 ? grip_.normal : grip_.focused;
        if (grip && !handle.Empty())
            BlendBufferRect(handle.View(), true, pixels, gripX, gripY);
    }
}

// Fills the button's layer from the state image that fits its highlight. The entry must already
// have a button with a layer, as neither is tested.
void EasyBootOrderList::PaintItem(ItemList& list, u16 index, bool translucent)
{
    ButtonControl& button = *list.items[index].button;
    Surface pixels = button.GetLayer()->Pixels();
    const bool highlighted = button.Has(ButtonState::Highlighted) || button.focus;
    const ConstSurface face = button.StateImage(highlighted ? 1 : 0).View();
    // Without a panel to blend with, the face is copied as it is. Otherwise the panel's pixels are
    // fetched first; drawTarget_ counts from drawArea_'s corner, so screen positions have that
    // corner subtracted, here as in DrawCorner and DrawFloat.
    if (!translucent || !drawArea_ || !drawTarget_.pixels) {
        PutBufferRect(face, pixels, 0, 0);
        return;
    }
    // What the panel shows under the button, with the item's face over it.
    GetBufferRect(drawTarget_, button.x - drawArea_->x, button.y - drawArea_->y, pixels);
    ComposeImage(face, {.keyEnabled = true, .alphaEnabled = true, .alpha = ItemOpacity}, pixels, 0, 0);
}

// Deals the places afresh from the model and installs the hooks of the top-level list. It runs
// when the list is built or entered, when the cached order changed, and when a commit left the
// list's places out of step with the model.
void EasyBootOrderList::LoadOptionOrder(ItemList& list)
{
    SetOrders(list, model_.OptionPositions(), model_.ShownCount());
    list.loadOrderHook = nullptr;
    list.itemInitHook = [this](ItemList& owner, u16 index) {
        ItemListEntry& item = owner.items[index];
        item.dragOffset = 0;
        // The separator cannot be picked up itself; it only moves as options are enabled or
        // disabled around it.
        item.locked = model_.IsSeparator(index);
        PaintIcons(owner, index, model_.IsSeparator(index) ? BootItemKind::Separator : model_.Item(index).kind,
                   !model_.IsSeparator(index));
    };
    // Nothing is dragged below the separator: what lies behind it is disabled.
    list.reorderVetoHook = [this](ItemList&, u16 target) { return model_.IsSeparator(target); };
    static_cast<void>(list.LoadOrder());
}

// The list holds an entry for each model item but shows only the disabled ones, by giving them the
// first places. With five items of which 1 and 3 are disabled, these get orders 1 and 2, the rest
// 3 to 5, and two are shown. A clicked index can thus go to EnableOption unchanged.
void EasyBootOrderList::LoadDisabledOptionOrder(ItemList& list)
{
    SetOrders(list, LeadingOrders(model_.Count(), model_.Disabled()), static_cast<u16>(model_.Disabled().size()));
    // The view starts at the top with the first disabled option selected. With two disabled
    // options and four rows the last visible place is 2; with none it is 0.
    list.window.selected = model_.Disabled().empty() ? 0 : model_.Disabled().front();
    list.window.firstVisible = 1;
    list.window.lastVisible = std::min(u16{list.config.orderCount}, u16{list.config.visibleRows});
    list.itemInitHook = [this](ItemList& owner, u16 index) {
        owner.items[index].dragOffset = 0;
        // These entries are all locked: the order of disabled options is not stored, and
        // HandleInList commits no order from this list.
        owner.items[index].locked = true;
        PaintIcons(owner, index, model_.IsSeparator(index) ? BootItemKind::Separator : model_.Item(index).kind, false);
    };
    static_cast<void>(list.LoadOrder());
}

// The device counterpart of LoadOptionOrder, in which the \"Disabled\" entry plays the separator's
// part. The hooks keep the option's index instead of a reference to its item, and look the item up
// again when they run.
void EasyBootOrderList::LoadDeviceOrder(u16 option, ItemList& list)
{
    SetOrders(list, model_.DevicePositions(option), model_.ShownDevices(option));
    const u16 disabledEntry = static_cast<u16>(model_.Item(option).devices.size());
    list.itemInitHook = [this, option, disabledEntry](ItemList& owner, u16 index) {
        ItemListEntry& item = owner.items[index];
        item.dragOffset = 0;
        item.locked = index == disabledEntry;
        // Only the "Disabled" entry opens something.
        if (index != disabledEntry)
            item.callback = nullptr;
        PaintIcons(owner, index, DeviceKind(option, index), index != disabledEntry);
    };
    list.reorderVetoHook = [disabledEntry](ItemList&, u16 target) { return target == disabledEntry; };
    static_cast<void>(list.LoadOrder());
}

// One entry more than there are devices, although \"Disabled\" is never shown here: this list
// takes the same labels as the group's main list, so the two must have the same indices. The extra
// entry is not among the disabled devices and therefore falls behind the shown ones.
void EasyBootOrderList::LoadDisabledDeviceOrder(u16 option, ItemList& list)
{
    const BootPriorityItem& item = model_.Item(option);
    SetOrders(list, LeadingOrders(item.devices.size() + 1, item.disabledDevices),
              static_cast<u16>(item.disabledDevices.size()));
    list.window.selected = item.disabledDevices.empty() ? 0 : item.disabledDevices.front();
    list.window.firstVisible = 1;
    list.window.lastVisible = std::min(u16{list.config.orderCount}, u16{list.config.visibleRows});
    list.itemInitHook = [this, option](ItemList& owner, u16 index) {
        owner.items[index].dragOffset = 0;
        owner.items[index].locked = true;
        PaintIcons(owner, index, model_.Item(option).kind, false);
    };
    static_cast<void>(list.LoadOrder());
}

// Writes the text into the string that this slot used before, or into a new one while the slot
// still holds 0. Slots from 96 on are not remembered, so they get a new string at each call.
StringId EasyBootOrderList::TextId(usize slot, const String& text)
{
    StringId id = slot < reusableTextIds.size() ? reusableTextIds[slot] : 0;
    id = SetStringAllLanguages(OwnStrings(), id, text).value_or(NoString);
    // A failed write leaves the slot's earlier id in place, so the next call tries that string
    // again.
    if (slot < reusableTextIds.size() && id != NoString)
        reusableTextIds[slot] = id;
    return id;
}

// Slots are handed out in a fixed order: the model's items first, then each legacy option's
// devices followed by its \"Disabled\" entry. With four items and a first group of two devices,
// the devices take slots 4 and 5 and \"Disabled\" takes 6. Keeping that order lets a repeated call
// reuse the same strings.
void EasyBootOrderList::UpdateOptionTexts()
{
    std::vector<StringId> ids;
    for (u16 index = 0; index < model_.Count(); ++index)
        ids.push_back(TextId(index, model_.ItemText(index)));
    if (ids != optionTextIds_) {
        optionTextIds_ = ids;
        options_->SetLabels(ids);
        disabledOptions_->SetLabels(ids);
    } else {
        options_->SetLabels(ids);  // The texts behind the ids may have changed.
    }
    usize slot = model_.Count();
    for (u16 option = 0; option < deviceLists_.size(); ++option) {
        DeviceLists& lists = deviceLists_[option];
        if (!lists.devices)
            continue;
        std::vector<StringId> deviceIds;
        for (const BootPriorityDevice& device : model_.Item(option).devices)
            deviceIds.push_back(TextId(slot++, device.name));
        // This label must come after the devices, because the entry's index is the number of
        // devices.
        deviceIds.push_back(TextId(slot++, u"Disabled\n"));
        lists.devices->SetLabels(deviceIds);
        lists.disabled->SetLabels(deviceIds);
    }
}

// Hands the list's places to the model, which enables what stands above the separator, and deals
// them again if the model sees them differently. After a failed commit the list keeps the places
// that the user gave it.
void EasyBootOrderList::CommitOptionOrder()
{
    // The shown count must be compared as well as the places. Take options 0 and 1 enabled, 2
    // disabled and the separator 3, with orders 1, 2, 4, 3. Moving option 1 past the separator
    // gives 1, 3, 4, 2, which is also what the model returns, but now only 2 entries are to be
    // shown instead of 3.
    const std::vector<u16> orders = OrdersOf(*options_);
    if (Failed(model_.CommitOptionOrder(orders)))
        return;
    // An item that the keys moved past the separator is disabled now: the positions are dealt again.
    if (model_.OptionPositions() != orders || options_->config.orderCount != model_.ShownCount())
        LoadOptionOrder(*options_);
}

// Works as CommitOptionOrder does, for one option's group. The option must have device lists,
// since the pointer is used unchecked.
void EasyBootOrderList::CommitDeviceOrder(u16 option)
{
    ItemList& list = *deviceLists_[option].devices;
    const std::vector<u16> orders = OrdersOf(list);
    if (Failed(model_.CommitDeviceOrder(option, orders)))
        return;
    if (model_.DevicePositions(option) != orders || list.config.orderCount != model_.ShownDevices(option))
        LoadDeviceOrder(option, list);
    // A legacy option is shown under the name of the device that leads its group, so a new device
    // order can change the text in the option lists too.
    UpdateOptionTexts();
}

// The result is null when the state's list does not exist, for instance before Initialize has
// built any, so callers test it.
ItemList* EasyBootOrderList::CurrentList()
{
    switch (state_) {
    case BootListState::Options:
        return options_.get();
    case BootListState::DisabledOptions:
        return disabledOptions_.get();
    case BootListState::Devices:
        return currentOption_ < deviceLists_.size() ? deviceLists_[currentOption_].devices.get() : nullptr;
    case BootListState::DisabledDevices:
        return currentOption_ < deviceLists_.size() ? deviceLists_[currentOption_].disabled.get() : nullptr;
    }
    return nullptr;
}

// Each part may still be null and the device lists empty, so this also works from the destructor
// of a control that was never initialized.
void EasyBootOrderList::HideAll()
{
    HideList(options_.get());
    HideList(disabledOptions_.get());
    for (DeviceLists& lists : deviceLists_) {
        HideList(lists.devices.get());
        HideList(lists.disabled.get());
    }
    Unlink(back_.get());
    if (corner_ && corner_->Queued())
        UnlinkLayer(*corner_);
}

// The one place that changes the list on screen. For the two device states currentOption_ must
// already name an option with device lists, because they are dereferenced here without a test.
void EasyBootOrderList::Enter(BootListState state)
{
    // The focus is taken away before state_ changes, since CurrentList goes by state_ and would
    // afterwards return the new list.
    if (ItemList* list = CurrentList())
        list->SetFocus(false);
    HideAll();
    state_ = state;
    // The places are dealt again on each entry, because the model may have changed while another
    // list was shown: enabling an option in the disabled list, for example, alters the top-level
    // one.
    switch (state) {
    case BootListState::Options:
        LoadOptionOrder(*options_);
        break;
    case BootListState::DisabledOptions:
        LoadDisabledOptionOrder(*disabledOptions_);
        break;
    case BootListState::Devices:
        LoadDeviceOrder(currentOption_, *deviceLists_[currentOption_].devices);
        break;
    case BootListState::DisabledDevices:
        LoadDisabledDeviceOrder(currentOption_, *deviceLists_[currentOption_].disabled);
        break;
    }
    if (ItemList* list = CurrentList())
        list->SetFocus(focus);
}

// Goes up one level: from a group's disabled devices to its devices, and from there or from the
// disabled options to the top-level list. currentOption_ is left alone, so the device list
// returned to is that of the same option.
void EasyBootOrderList::Back()
{
    switch (state_) {
    case BootListState::DisabledOptions:
    case BootListState::Devices:
        Enter(BootListState::Options);
        break;
    case BootListState::DisabledDevices:
        Enter(BootListState::Devices);
        break;
    case BootListState::Options:
        break;
    }
}

EFI_STATUS EasyBootOrderList::SetFocus(bool on)
{
    if (model_.Empty())
        return EFI_SUCCESS;
    // The control keeps the flag itself so that Enter can pass it on to the list that it opens.
    focus = on;
    if (ItemList* list = CurrentList())
        list->SetFocus(on);
    return EFI_SUCCESS;
}

// Moves the finished layout by the distance between the old and the new corner, which keeps the
// margins: from x 40 to 100 a list at 48 goes to 108. The back button and the floating item need
// nothing here, as Draw and DrawFloat work out their places anew.
EFI_STATUS EasyBootOrderList::SetPosition(u16 newX, u16 newY)
{
    // The distance must be taken before geometry_ receives the new corner, or it would always be
    // zero.
    const i32 dx = newX - geometry_.x;
    const i32 dy = newY - geometry_.y;
    ControlBase::SetPosition(newX, newY);
    if (model_.Empty() || (dx == 0 && dy == 0))
        return EFI_SUCCESS;
    geometry_.x = newX;
    geometry_.y = newY;
    optionsRect_.x += dx;
    optionsRect_.y += dy;
    innerRect_.x += dx;
    innerRect_.y += dy;
    corner_->x += dx;
    corner_->y += dy;
    options_->SetPosition(static_cast<u16>(optionsRect_.x), static_cast<u16>(optionsRect_.y));
    disabledOptions_->SetPosition(static_cast<u16>(innerRect_.x), static_cast<u16>(innerRect_.y));
    for (DeviceLists& lists : deviceLists_) {
        if (lists.devices)
            lists.devices->SetPosition(static_cast<u16>(innerRect_.x), static_cast<u16>(innerRect_.y));
        if (lists.disabled)
            lists.disabled->SetPosition(static_cast<u16>(innerRect_.x), static_cast<u16>(innerRect_.y));
    }
    return EFI_SUCCESS;
}

// Draws the title between the back button and the corner picture, so back_ must have been put in
// its place first, as Draw does. It serves the states below the top level only.
void EasyBootOrderList::DrawTitle()
{
    StringId id = Str::SelectOption;
    if (state_ == BootListState::DisabledDevices)
        id = Str::SelectBbsDevice;
    else if (state_ == BootListState::Devices)
        id = TitleOf(model_.Item(currentOption_).kind);
    const String text = LoadHiiString(id);
    const u16 font = layout_->titleFont;
    const i32 left = back_->x + back_->width + font / 2;
    const i32 available = geometry_.x + geometry_.width - corner_->Width() - left;
    const i32 lineHeight = font + TitleLeading;
    TextFlags flags = TextFlags::Left | TextFlags::Middle;
    i32 lines = 1;
    // A title that is too wide is wrapped and its block grows upwards and downwards alike. With
    // font 15 a line is 21 high and two are 42; beside a 30 high button at y 100 the block starts
    // at 100 + (30 - 42) / 2 = 94. The wrap width is at least 1, even where no room is left.
    if (GetStringPixelWidth(text, font, font) > available) {
        flags |= TextFlags::Wrap;
        lines = std::max<i32>(CountPixelWrappedLines(text, font, font, static_cast<u64>(std::max(available, 1))), 1);
    }
    const i32 block = lines * lineHeight;
    const i32 top = back_->y + (back_->height - block) / 2;
    static_cast<void>(
        DrawText(left, std::max(top, 0), available, block, text, font, font, flags, TitleColour, KeyColour));
}

// Only an option's device list shows the picture of its kind; both lists of disabled entries show
// the separator's.
void EasyBootOrderList::DrawCorner()
{
    const BootItemKind kind =
        state_ == BootListState::Devices ? model_.Item(currentOption_).kind : BootItemKind::Separator;
    const PixelImage& icon = largeIcons_[static_cast<usize>(kind)];
    Surface pixels = corner_->Pixels();
    // Clearing the layer first keeps the picture of the previously shown list from remaining
    // around or under a smaller one, or when there is no picture to draw.
    for (u32& pixel : corner_->OwnPixels().Pixels())
        pixel = KeyColour;
    if (!icon.Empty()) {
        // The panel under the corner first, so that the picture's soft edges blend onto it.
        if (drawArea_ && drawTarget_.pixels)
            GetBufferRect(drawTarget_, corner_->x - drawArea_->x, corner_->y - drawArea_->y, pixels);
        BlendBufferRect(icon.View(), true, pixels, (pixels.width - icon.Width()) / 2,
                        (pixels.height - icon.Height()) / 2);
    }
    corner_->dirty = true;
    QueueLayer(*corner_);
}

EFI_STATUS EasyBootOrderList::Draw()
{
    if (model_.Empty())
        return EFI_SUCCESS;
    // Changes that reached the cached variables from elsewhere are taken over before anything is
    // painted, so that the lists do not show, and later commit, an outdated order.
    if (model_.RefreshOptions())
        LoadOptionOrder(*options_);
    bool textsChanged = false;
    for (const u16 option : model_.RefreshDevices()) {
        if (DeviceLists& lists = deviceLists_[option]; lists.devices)
            LoadDeviceOrder(option, *lists.devices);
        textsChanged = true;
    }
    // One update after the loop is enough however many groups changed, because it renews the
    // labels of all of them.
    if (textsChanged)
        UpdateOptionTexts();

    ItemList* list = CurrentList();
    if (!list)
        return EFI_SUCCESS;
    if (state_ != BootListState::Options) {
        back_->SetPosition(static_cast<u16>(list->x),
                           static_cast<u16>(corner_->y + (corner_->Height() - back_->height) / 2));
        static_cast<void>(back_->Draw());
        DrawTitle();
        DrawCorner();
    }
    // A drag counts only while the list's drag counter runs and the selected entry has really
    // moved; a mere press leaves the floating item away.
    const u16 dragged = list->window.selected;
    const bool dragging = list->dragCounter != 0 && dragged < list->items.size() && list->items[dragged].Dragged();
    if (!dragging)
        PutBackUnderFloat();
    TRY(list->Draw());
    // The floating item comes after the list's own drawing, because it copies the pixels of the
    // neighbouring rows. A counter of 1 plays the growing frames; at later counts only the last
    // and largest frame is drawn.
    if (dragging) {
        if (list->dragCounter == 1)
            PickUp(*list, dragged);
        else
            DrawFloat(*list, dragged, floatBodies_.size() - 1);
    }
    return EFI_SUCCESS;
}

// Prepares what is the same for any dragged item: the bodies with their grip, and a layer large
// enough for the largest body and its shadow. The icon and text depend on the item and are added
// by DrawFloat.
EFI_STATUS EasyBootOrderList::BuildFloatFrames()
{
    const BootListLayout& look = *layout_;
    // This is the size of the last frame, one step below the layout's figures. In the small layout
    // the frames are 240 by 47, 246 by 50 and 252 by 53, so the body's share of the layer is 252
    // by 53.
    const i32 widest = look.floatWidth - look.floatWidthStep;
    const i32 highest = look.floatHeight - look.floatHeightStep;
    for (usize frame = 0; frame < floatBodies_.size(); ++frame) {
        // Frames 0, 1 and 2 stand 3, 2 and 1 steps below the full size.
        const i32 steps = static_cast<i32>(floatBodies_.size() - frame);
        const i32 w = look.floatWidth - steps * look.floatWidthStep;
        const i32 h = look.floatHeight - steps * look.floatHeightStep;
        const GradientBox box{.width = w,
                              .height = h,
                              .style = BoxStyle::VerticalGradient | BoxStyle::Outline | BoxStyle::WholeRect,
                              .outline = ItemOutline,
                              .startColour = HighlightedItemTop,
                              .endColour = HighlightedItemBottom};
        PixelImage body;
        TRY(DrawGradientBox(box, body, w, h));
        if (!grip_.focused.Empty())
            BlendBufferRect(grip_.focused.View(), true, body.View(), w - look.innerBorder - grip_.focused.Width() - 1,
                            (h - 2 * look.innerBorder - grip_.focused.Height()) / 2);
        floatBodies_[frame] = std::move(body);
    }
    std::unique_ptr<Layer> layer;
    TRY(CreateLayer(layer));
    layer->SetPixels(TRY(PixelImage::Allocate(widest + std::max(shadow_[ShadowRight].Width(), 1),
                                              highest + std::max(shadow_[ShadowBottom].Height(), 1))));
    layer->callback = LayerCallback::ClearDirtyAfterBlit;
    // DrawFloat composes the panel, the neighbours and the item into this layer itself, so it is
    // put on the screen without a transparent key colour.
    layer->composition.keyEnabled = false;
    float_ = std::move(layer);
    return EFI_SUCCESS;
}

// Composes the floating item from the bottom up: panel, neighbouring rows, body, icon, shadow and
// text. It draws nothing for an entry without a button, whose position it needs, or for a frame
// that does not exist.
void EasyBootOrderList::DrawFloat(ItemList& list, u16 index, usize frame)
{
    ButtonControl* button = list.items[index].button.get();
    if (!float_ || !button || frame >= floatBodies_.size() || floatBodies_[frame].Empty())
        return;
    const BootListLayout& look = *layout_;
    Layer& layer = *float_;
    const PixelImage& body = floatBodies_[frame];
    // The largest body's size is recovered by taking the shadow's share off the layer again, with
    // the same minimum of 1 that BuildFloatFrames added.
    const i32 fullHeight = layer.Height() - std::max(shadow_[ShadowBottom].Height(), 1);
    const i32 fullWidth = layer.Width() - std::max(shadow_[ShadowRight].Width(), 1);
    // Right-aligned in the list's area, centred on the dragged item and kept inside the tile.
    layer.x = geometry_.x + geometry_.width - layer.Width();
    // The difference is halved, so a body higher than the row sticks out on both sides: in the
    // large layout it is 83 against 79, and the layer starts 2 pixels above the row.
    layer.y = button->y + (look.itemHeight - fullHeight) / 2;
    if (drawArea_)
        layer.y = std::clamp(layer.y, drawArea_->y, drawArea_->y + drawArea_->height - layer.Height());
    Surface pixels = layer.Pixels();

    // What lies under it: the panel, and the neighbours that it overlaps.
    if (drawArea_ && drawTarget_.pixels)
        GetBufferRect(drawTarget_, layer.x - drawArea_->x, layer.y - drawArea_->y, pixels);
    else
        FillRect(pixels, 0);
    // Only the rows directly before and after can lie under the item. The first row has no
    // predecessor, as order 0 belongs to no place.
    const u16 order = list.items[index].order;
    for (const i32 neighbourOrder : {order - 1, order + 1}) {
        const auto neighbour = neighbourOrder > 0 ? list.FindByOrder(static_cast<u16>(neighbourOrder)) : std::nullopt;
        ButtonControl* other = neighbour ? list.items[*neighbour].button.get() : nullptr;
        Layer* otherLayer = other ? other->GetLayer() : nullptr;
        // A neighbour that is scrolled out of view has no queued layer, and its old pixels must
        // not appear here.
        if (!otherLayer || !otherLayer->Queued())
            continue;
        const Rect overlap = layer.Bounds().Intersect(otherLayer->Bounds());
        if (overlap.width <= 0 || overlap.height <= 0)
            continue;
        // The overlap is in screen coordinates, so it is shifted once into the neighbour's layer
        // and once into this one.
        GetBufferRect(otherLayer->Pixels(), overlap.x - otherLayer->x, overlap.y - otherLayer->y,
                      pixels.Sub({overlap.x - layer.x, overlap.y - layer.y, overlap.width, overlap.height}));
    }

    // The body, centred on the full size's place, with the item's icon and its text one pixel larger.
    const i32 left = (fullWidth - body.Width()) / 2;
    const i32 top = (fullHeight - body.Height()) / 2;
    ComposeImage(body.View(), {.keyEnabled = true, .alphaEnabled = true, .alpha = ItemOpacity}, pixels, left, top);
    // Dragging happens in the top-level list and in a group's device list only, since the entries
    // of the other two are locked. A list that is not options_ therefore belongs to
    // currentOption_.
    const BootItemKind kind = &list == options_.get()
                                  ? (model_.IsSeparator(index) ? BootItemKind::Separator : model_.Item(index).kind)
                                  : DeviceKind(currentOption_, index);
    const PixelImage& icon = icons_[static_cast<usize>(kind)].focused;
    if (!icon.Empty())
        BlendBufferRect(icon.View(), true, pixels,
                        left + look.iconGap + look.innerBorder + (look.iconAreaWidth - icon.Width()) / 2,
                        top + (body.Height() - icon.Height()) / 2);

    // The shadow along the bottom and down the right edge.
    const auto put = [&](const PixelImage& piece, i32 atX, i32 atY) {
        if (!piece.Empty())
            BlendBufferRect(piece.View(), true, pixels, atX, atY);
    };
    const i32 right = left + body.Width();
    const i32 bottom = top + body.Height();
    put(shadow_[ShadowBottomLeft], left, bottom);
    // The tiles start after the corner piece and the last may run past the edge. The test for a
    // width above 0 also ends the loop for a missing picture, which would otherwise never advance;
    // the right edge below does the same with the height.
    for (i32 at = left + std::max(shadow_[ShadowBottomLeft].Width(), 1);
         at < right && shadow_[ShadowBottom].Width() > 0; at += shadow_[ShadowBottom].Width())
        put(shadow_[ShadowBottom], at, bottom);
    put(shadow_[ShadowCorner], right, bottom);
    put(shadow_[ShadowTopRight], right, top);
    for (i32 at = top + std::max(shadow_[ShadowTopRight].Height(), 1); at < bottom && shadow_[ShadowRight].Height() > 0;
         at += shadow_[ShadowRight].Height())
        put(shadow_[ShadowRight], right, at);

    const ItemListEntry& item = list.items[index];
    const u16 font = static_cast<u16>(look.currentFont + FloatFontGrowth);
    for (usize n = 0; n < item.selectedLines.size(); ++n) {
        auto rendered = RenderString(item.selectedLines[n], font, font, HighlightTextColour);
        if (!rendered)
            continue;
        // Lines after the first are indented by half the font size, 8 pixels for the small
        // layout's font of 16.
        const i32 lineX = left + list.config.textX + (n > 0 ? font / 2 : 0);
        // Subtracting the ascent aligns the lines by their baselines rather than by the tops of
        // their pixels, which differ with the letters in them. Each further line stands its font
        // size, the line spacing and 6 pixels lower.
        const i32 lineY = top + (item.selectedLineSpacing + font + 6) * static_cast<i32>(n) - rendered->ascent + font +
                          list.config.textY + item.selectedLineSpacing;
        BlendBufferRect(rendered->pixels.View(), true, pixels, lineX, lineY);
    }
    // PutBackUnderFloat leaves the layer set to unlink itself after the next blit, so this must be
    // set again, or the item of a second drag would vanish after its first frame.
    layer.callback = LayerCallback::ClearDirtyAfterBlit;
    layer.dirty = true;
    QueueLayer(layer);
}

// The pick-up: the item grows in three frames, shown at once, about 65 ms in all.
void EasyBootOrderList::PickUp(ItemList& list, u16 index)
{
    for (usize frame = 0; frame < floatBodies_.size(); ++frame) {
        DrawFloat(list, index, frame);
        // The last frame is only queued, with no flush and no wait here. The waits are thus 35 and
        // 30 ms, during which no input is handled.
        if (frame + 1 == floatBodies_.size())
            break;
        FlushLayersInRect(drawArea_.value_or(Rect{geometry_.x, geometry_.y, geometry_.width, geometry_.height}));
        Stall(Milliseconds(35 - 5 * frame));
    }
}

// Once the drag is over the floating item's place shows the panel again, and its layer leaves the list.
void EasyBootOrderList::PutBackUnderFloat()
{
    // Draw calls this whenever nothing is dragged, so it must do nothing unless a floating item is
    // still on the screen.
    if (!float_ || !float_->Queued())
        return;
    Surface pixels = float_->Pixels();
    if (drawArea_ && drawTarget_.pixels)
        GetBufferRect(drawTarget_, float_->x - drawArea_->x, float_->y - drawArea_->y, pixels);
    // The layer has to be blitted once more to wipe the item off the screen, and only then leaves
    // the queue, which is why it is not unlinked directly.
    float_->callback = LayerCallback::UnlinkLayerAfterBlit;
    float_->dirty = true;
    QueueLayer(*float_);
}

// Lets the list handle the action first, then carries the result into the model and opens another
// list where a click asks for it. An action that the list did not take is returned with the list's
// own status and commits nothing.
EFI_STATUS EasyBootOrderList::HandleInList(ItemList& list, ActionObject& action)
{
    const EFI_STATUS taken = list.HandleAction(action);
    if (taken != EFI_SUCCESS)
        return taken;
    EFI_STATUS status = EFI_SUCCESS;
    // While an item is dragged the tile shows it at once; the page then need not draw again.
    if (list.dragCounter != 0 && redrawHook && redrawHook(*this) == EFI_SUCCESS)
        status = EFI_UNSUPPORTED;
    // The choice is read before the commits below, since these may deal the places again and move
    // the selection.
    const u16 chosen = list.window.selected;
    const bool clicked = list.itemClicked;
    switch (state_) {
    case BootListState::Options:
        // The order is committed after each action that the list took, not only after a drag, and
        // before a click opens another list, whose Enter would deal the places from the model.
        CommitOptionOrder();
        if (!clicked)
            break;
        if (model_.IsSeparator(chosen) && !model_.Disabled().empty()) {
            Enter(BootListState::DisabledOptions);
        } else if (chosen < deviceLists_.size() && deviceLists_[chosen].devices) {
            // This must be set before Enter, which picks the device lists by it. A click on an
            // option without device lists opens nothing.
            currentOption_ = chosen;
            Enter(BootListState::Devices);
        }
        break;
    case BootListState::DisabledOptions:
        // If the option cannot be enabled the user stays in this list, and the model's order is
        // not shown as changed.
        if (clicked && Succeeded(model_.EnableOption(chosen)))
            Enter(BootListState::Options);
        break;
    case BootListState::Devices:
        CommitDeviceOrder(currentOption_);
        // The index just past the devices is the \"Disabled\" entry; it opens its list only when
        // that would show something.
        if (clicked && chosen == model_.Item(currentOption_).devices.size() &&
            !model_.Item(currentOption_).disabledDevices.empty())
            Enter(BootListState::DisabledDevices);
        break;
    case BootListState::DisabledDevices:
        if (clicked && Succeeded(model_.EnableDevice(currentOption_, chosen))) {
            // The option goes by the name of its group's leading device, so the texts are renewed
            // before the device list is shown again.
            UpdateOptionTexts();
            Enter(BootListState::Devices);
        }
        break;
    }
    return status;
}

// Below the top level the back button comes first, then Escape, then the list. At the top level
// Escape is not handled here and goes to the list like any other action.
EFI_STATUS EasyBootOrderList::HandleAction(ActionObject& action)
{
    if (model_.Empty())
        return EFI_UNSUPPORTED;
    if (state_ != BootListState::Options) {
        // Once the back button has taken the action, its handler may have entered another list,
        // and this action must not reach that one too.
        if (back_->HandleAction(action) == EFI_SUCCESS)
            return EFI_SUCCESS;
        // A pointer action can carry the Escape code as well as a key, and it leads back in the
        // same way.
        if ((action.IsKey() || action.kind == ActionKind::Pointer) && action.Code() == ActionCode::Escape) {
            Back();
            return EFI_SUCCESS;
        }
    }
    ItemList* list = CurrentList();
    return list ? HandleInList(*list, action) : EFI_UNSUPPORTED;
}
