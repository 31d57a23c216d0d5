/*
 * Shows a column of items that the user selects, clicks and puts into another order by key or by
 * dragging. An entry keeps its index in items; what changes is its order, counted from 1. The
 * window is a range of orders, while window.selected is an index. SetConfig comes first, as it
 * resets entries and colours; the first Draw creates the buttons, and until then HandleAction
 * refuses everything. Input changes orders, window or selection and moves the buttons, and the
 * next Draw paints them. Clicks set itemClicked or toggleClicked, which last until the next
 * HandleAction.
 */
#include "ui/widgets/ItemList.h"

#include <limits>

#include "ActionCode.h"
#include "core/forms/ExpressionData.h"
#include "core/support/HiiStrings.h"
#include "render/Pointer.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "ui/ActionObject.h"

namespace {

// A line of an item's label is this much taller than its font.
constexpr i32 LineLeading = 6;
// A button's state images, and the list's colours for an item's text, by the look they give.
constexpr usize NormalLook = 0;
constexpr usize HighlightedLook = 1;
constexpr usize SelectedLook = 2;
// The side of the blur's window under a BlurBox item.
constexpr i32 BlurWindow = 3;
// A key that moves the selection puts the pointer on the item this far above its bottom, three quarters across.
constexpr i32 PointerAboveBottom = 10;
// The drag counter starts over here, past 0 (no drag) and 1 (the press that picks the item up).
constexpr u32 DragCounterRestart = 2;

// The default numbering: each item in its place, unless an order was loaded before the buttons were made.
void NumberItem(ItemList& list, u16 index)
{
    // The index is not checked here; CreateItems passes valid ones. Order 0 stands for "not
    // numbered", so entry 0 gets order 1 and a loaded order survives.
    ItemListEntry& item = list.items[index];
    if (item.order == 0)
        item.order = static_cast<u16>(index + 1);
    item.dragOffset = 0;
    item.locked = false;
}

bool Inside(const ControlBase& control, const ActionObject& action)
{
    return control.Contains(action.pointer.x, action.pointer.y);
}

// The lines of a label up to the first one that is a single blank, leaving out those that render to nothing.
std::vector<String> ShownLines(const LineList& wrapped, u16 fontWidth, u16 fontHeight, u16 maxLines)
{
    std::vector<String> lines;
    for (usize at = 0; at < wrapped.text.size() && lines.size() < wrapped.count;) {
        const StringView line = LineAt(wrapped.text, at);
        // The extra 1 steps over the separator after the line.
        at += line.size() + 1;
        if (line == u" ")
            break;
        if (GetStringPixelWidth(line, fontWidth, fontHeight) > 0)
            lines.emplace_back(line);
    }
    // A maxLines of 0 sets no limit.
    if (maxLines > 0 && lines.size() > maxLines)
        lines.resize(maxLines);
    return lines;
}

}  // namespace

Result<std::unique_ptr<ItemList>> ItemList::Create()
{
    return TryMake<ItemList>();
}

ItemList::~ItemList()
{
    // The buttons' layers leave the compositor's list with them.
    items.clear();
    up_.reset();
    down_.reset();
}

EFI_STATUS ItemList::Initialize(const SetupControlRecord* record)
{
    static_cast<void>(record);
    // The defaults are stored even though the result is EFI_UNSUPPORTED. The entries themselves
    // are made in SetConfig.
    config = ItemListConfig{.itemCount = 4,
                            .visibleRows = 4,
                            .orderCount = 4,
                            .overlapDivisor = 5,
                            .rowSpacing = 5,
                            .textX = 5,
                            .textY = 5,
                            .normalFontWidth = 5,
                            .normalFontHeight = 5,
                            .selectedFontWidth = 5,
                            .selectedFontHeight = 5};
    itemMode_ = OwnImages;
    itemSpec_ = ItemImageSpec{};
    arrowSpec_ = ArrowImageSpec{};
    return EFI_UNSUPPORTED;
}

// Starts the list over: buttons, orders and colours go, while label ids, styles and the other
// hooks stay. An owner's itemInitHook and colours must therefore be set after this call.
EFI_STATUS ItemList::SetConfig(const ItemListConfig& newConfig)
{
    config = newConfig;
    // The window holds orders, so it starts at 1. With no items it is 1 to 0, an empty range.
    window = {.selected = 0,
              .firstVisible = 1,
              .lastVisible = std::min(u16{config.itemCount}, u16{config.visibleRows}),
              .ignoreNextPointer = false};
    items.clear();
    items.resize(config.itemCount);
    colours = {};
    // An owner that puts its own hook here takes over the numbering as well: an entry left at
    // order 0 lies outside the window and is not shown.
    itemInitHook = NumberItem;
    arrowsNeeded = config.itemCount > config.visibleRows;
    return EFI_SUCCESS;
}

void ItemList::SetLabels(std::vector<StringId> ids)
{
    labelIds_ = std::move(ids);
    // Has the next Draw load and wrap the texts again. The toggles' labels are read under the same
    // flag, so new toggleLabelIds show only after a call to this method.
    labelsChanged_ = true;
}

// A null spec or null arrows leave that part as it was. The item style is applied when CreateItems
// makes the buttons, so it must be set before the first Draw.
EFI_STATUS ItemList::SetItemStyle(ButtonImageMode mode, const ItemImageSpec* spec, const ArrowImageSpec* arrows)
{
    itemMode_ = mode;
    if (spec) {
        itemSpec_ = *spec;
        itemImage_ = {};
        itemFocusImage_ = {};
        if (mode == OwnImages) {
            if (!spec->normalPixels.Empty())
                itemImage_ = TRY(PixelImage::CopyOf(spec->normalPixels));
            if (!spec->focusedPixels.Empty())
                itemFocusImage_ = TRY(PixelImage::CopyOf(spec->focusedPixels));
        }
        // The list keeps copies: the owner's buffers may go.
        itemSpec_->normalPixels = {};
        itemSpec_->focusedPixels = {};
    }
    if (arrows)
        arrowSpec_ = *arrows;
    return EFI_SUCCESS;
}

EFI_STATUS ItemList::SetToggleStyle(ButtonImageMode mode, const ItemImageSpec& spec)
{
    toggleMode_ = mode;
    // The hook, if there is one, fills toggleSpecs itself, an entry per item; otherwise one spec
    // serves all toggles. The pixel views in it are not copied as they are in SetItemStyle, so the
    // owner's buffers must live until DrawToggles has made the toggles.
    if (toggleSpecHook) {
        toggleSpecHook(*this, spec);
        return EFI_SUCCESS;
    }
    toggleSpecs.assign(1, spec);
    return EFI_SUCCESS;
}

void ItemList::SetItemColors(u32 first, u32 second, u32 third)
{
    colours = {first, second, third};
}

EFI_STATUS ItemList::LoadOrder()
{
    if (!loadOrderHook)
        return EFI_SUCCESS;
    loadOrderHook(*this);
    // Without buttons there is nothing to move yet: CreateItems will place them by the orders
    // loaded here.
    if (!items.empty() && items[0].button)
        RepositionItems();
    return EFI_SUCCESS;
}

EFI_STATUS ItemList::StoreOrder()
{
    if (storeOrderHook)
        storeOrderHook(*this);
    return EFI_SUCCESS;
}

// Looks through all entries, and the lowest index wins if two share an order. The methods that
// move items keep the orders distinct, so that neighbours can be found by counting one up or down.
std::optional<u16> ItemList::FindByOrder(u16 order) const
{
    for (u16 index = 0; index < items.size(); ++index) {
        if (items[index].order == order)
            return index;
    }
    return std::nullopt;
}

void ItemList::PositionItem(u16 item, i16 row)
{
    if (item >= items.size() || !items[item].button)
        return;
    ButtonControl& button = *items[item].button;
    // Row 0 is the top of the window. With firstRowY 172 and a pitch of 65, rows 0, 1 and 2 stand
    // at 171, 236 and 301.
    button.SetPosition(button.x, static_cast<u16>(std::max(config.firstRowY + row * Pitch() - 1, 0)));
}

// Puts the items of the window into their rows by order. The one named by skip, the item being
// dragged, stays where the pointer holds it, but its toggle still follows it.
void ItemList::RepositionItems(std::optional<u16> skip)
{
    for (u32 order = window.firstVisible; order <= window.lastVisible; ++order) {
        const auto index = FindByOrder(static_cast<u16>(order));
        if (index && index != skip)
            PositionItem(*index, static_cast<i16>(order - window.firstVisible));
    }
    if ((style & ItemListStyle::Toggles) == ItemListStyle::None)
        return;
    for (ItemListEntry& item : items) {
        if (item.button && item.toggle)
            item.toggle->SetPosition(static_cast<u16>(item.button->x + config.toggleX),
                                     static_cast<u16>(item.button->y + config.toggleY));
    }
}

// Wraps the label in both fonts ahead of painting, so that a change of selection only picks the
// other set of lines. The button must already have its final height, which the spacing depends on.
void ItemList::WrapItemText(u16 index)
{
    if (index >= items.size() || !items[index].button)
        return;
    ItemListEntry& item = items[index];
    const ButtonControl& button = *item.button;
    const i32 wrapWidth = std::max<i32>(width - config.rightMargin - config.textX, 1);
    const auto wrap = [&](u16 fontWidth, u16 fontHeight, std::vector<String>& lines, i32& spacing) {
        lines = ShownLines(WrapTextByPixels(item.label, fontWidth, fontHeight, static_cast<u64>(wrapWidth)), fontWidth,
                           fontHeight, config.maxLines);
        const i32 count = static_cast<i32>(lines.size());
        // A label that fills all its lines uses the configured spacing instead of a computed one.
        if (config.maxLines > 0 && count >= config.maxLines) {
            spacing = config.fullLineSpacing;
            return;
        }
        const i32 lineHeight = ResolveFontHeight(fontHeight) + LineLeading;
        // Spreads what is left of the height evenly above, between and below the lines. With
        // height 80, both margins 5 and lines of 22, two lines leave 26 for three gaps of 8. No
        // lines at all divide by 1.
        spacing = (button.height - config.bottomMargin - config.textY - lineHeight * count) / (count + 1);
    };
    wrap(config.selectedFontWidth, config.selectedFontHeight, item.selectedLines, item.selectedLineSpacing);
    wrap(config.normalFontWidth, config.normalFontHeight, item.normalLines, item.normalLineSpacing);
}

// Works out the first row, makes a button per entry and places them. It reads the style, the
// labels and the hooks, so later changes of the style or of itemInitHook do not reach buttons made
// here.
void ItemList::CreateItems()
{
    const i32 h = ItemHeight();
    const i32 rows = config.visibleRows;
    i32 top = y;
    i32 available = height;
    const i32 block = (rows - 1) * config.rowSpacing + h * rows;
    // The arrows take a strip above and one below, and the rows are centred in what remains.
    if (arrowsNeeded && arrowSpec_) {
        available -= 2 * arrowSpec_->arrowHeight;
        top += arrowSpec_->arrowHeight;
    }
    // With y 100, height 400 and arrows of 30, top is 130 and 340 pixels remain. Four rows of 60
    // with spacing 5 make a block of 255, so the first row starts at 130 + 85 / 2 = 172.
    top += (available - block) / 2;
    config.firstRowY = static_cast<u16>(std::max(top, 0));

    for (u16 index = 0; index < items.size(); ++index) {
        ItemListEntry& item = items[index];
        // The button keeps a pointer to these characters, so the label is stored in the entry
        // first. For the same reason items must not be resized while its buttons live.
        item.label = index < labelIds_.size() && labelIds_[index] != NoString ? LoadHiiString(labelIds_[index]) : u"";
        auto button =
            CreateButton([this](ButtonControl&, ActionObject&) { itemClicked = true; }, x,
                         static_cast<u16>(std::max(config.firstRowY + index * Pitch() - 1, 0)), item.label.c_str());
        // A button that cannot be had leaves the item out; the others still show.
        if (!button)
            continue;
        item.button = std::move(*button);
        // The default callback just raises the flag. An owner that sets another one, for instance
        // in itemInitHook, has to raise the flag itself if it reads it.
        item.callback = [](ItemList& list, u16) { list.itemClicked = true; };
        item.button->SetTextColors(ButtonStyle::Normal | ButtonStyle::TextAtOrigin,
                                   ButtonStyle::Highlighted | ButtonStyle::TextAtOrigin,
                                   ButtonStyle::Normal | ButtonStyle::TextAtOrigin);
        if (itemSpec_) {
            if (itemMode_ == OwnImages) {
                if (Succeeded(item.button->SetImage(OwnImages, itemSpec_->width, itemSpec_->height))) {
                    if (!itemImage_.Empty())
                        PutBufferRect(itemImage_.View(), item.button->StateImage(0).View(), 0, 0);
                    if (!itemFocusImage_.Empty())
                        PutBufferRect(itemFocusImage_.View(), item.button->StateImage(1).View(), 0, 0);
                }
            } else {
                const std::array files{itemSpec_->normal, itemSpec_->focused};
                static_cast<void>(item.button->SetImage(itemMode_, files));
                // Comes after SetImage, which may give the button the size of the files: the
                // spec's size is to win.
                item.button->SetDimensions(itemSpec_->width, itemSpec_->height);
            }
        }
        // Runs once the button has its images and size but before the wrapping, so that the hook
        // can still change the label or the height.
        if (itemInitHook)
            itemInitHook(*this, index);
        WrapItemText(index);
    }
    // The places given above follow the index; this one puts the items where their orders say,
    // which differs once an order was loaded.
    RepositionItems();
}

bool ItemList::IsSelectedDragged() const
{
    return window.selected < items.size() && items[window.selected].Dragged();
}

void ItemList::ApplyItemColours(u16 index)
{
    // The button must exist; Draw skips entries without one.
    ButtonControl& button = *items[index].button;
    const bool chosen = focus && index == window.selected;
    // Without focus both text colours are the normal one, so nothing looks current. The zero
    // colours are not seen, because PaintItem paints the item and the button's own Draw is not
    // called.
    if (focus)
        button.SetFillColors(0, 0, 0, 0, 0, 0, 0, colours[0], colours[1]);
    else
        button.SetFillColors(0, 0, 0, 0, 0, 0, 0, colours[0], colours[0]);
    button.fontWidth = chosen ? config.selectedFontWidth : config.normalFontWidth;
    button.fontHeight = chosen ? config.selectedFontHeight : config.normalFontHeight;
    // Must run before PaintItem, which picks the image and the text colour by this bit. It also
    // clears what the pointer lit on items that are not selected.
    button.SetState(~ButtonState::Highlighted, chosen ? ButtonState::Highlighted : ButtonState::None);
}

EFI_STATUS ItemList::PaintItem(u16 index)
{
    ItemListEntry& item = items[index];
    ButtonControl& button = *item.button;
    Layer* layer = button.GetLayer();
    if (!layer)
        return EFI_NOT_READY;
    // The pixels are painted again only after something cleared drawn; the raising at the end
    // happens at each call.
    if (!button.drawn) {
        if (layer->OwnPixels().Empty()) {
            layer->callback = LayerCallback::ClearDirtyAfterBlit;
            // The picture is transparent either by its alpha or by the key colour, not by both.
            layer->composition.keyEnabled = !layer->composition.perPixelAlpha;
            auto pixels = PixelImage::Allocate(button.width, button.height);
            if (!pixels)
                return EFI_OUT_OF_RESOURCES;  // Painted again at the next Draw.
            layer->SetPixels(std::move(*pixels));
        }
        button.drawn = true;
        Surface pixels = layer->Pixels();
        const bool highlighted = button.Has(ButtonState::Highlighted) || button.focus;
        const usize look = button.Has(ButtonState::Selected) ? SelectedLook
                           : highlighted                     ? HighlightedLook
                                                             : NormalLook;
        // The hook replaces only the picture; blur and text still come after it.
        if (itemPaintHook)
            itemPaintHook(*this, index);
        else
            PutBufferRect(button.StateImage(look).View(), pixels, 0, 0);
        // Before the text, which has to stay sharp.
        if (button.Has(ButtonState::BlurBox))
            static_cast<void>(BoxBlur(pixels, BlurWindow, BlurWindow));

        const bool chosen = focus && index == window.selected;
        const u32 colour = highlighted && focus ? colours[HighlightedLook] : colours[NormalLook];
        // The same test as in ApplyItemColours, so the lines match the font that was set there.
        const std::vector<String>& lines = chosen ? item.selectedLines : item.normalLines;
        const i32 spacing = chosen ? item.selectedLineSpacing : item.normalLineSpacing;
        const i32 fontHeight = ResolveFontHeight(button.fontHeight);
        for (usize n = 0; n < lines.size(); ++n) {
            auto rendered = RenderString(lines[n], button.fontWidth, button.fontHeight, colour);
            if (!rendered)
                continue;
            // Lines after the first are indented by half a character.
            const i32 lineX = config.textX + (n > 0 ? ResolveFontWidth(button.fontWidth) / 2 : 0);
            const i32 lineY = (spacing + fontHeight + LineLeading) * static_cast<i32>(n) - rendered->ascent +
                              fontHeight + config.textY + spacing;
            BlendBufferRect(rendered->pixels.View(), true, pixels, lineX, lineY);
        }
    }
    layer->dirty = true;
    MoveLayerToTop(*layer);
    return EFI_SUCCESS;
}

// Toggles take actions as buttons, but their picture goes into the item's own layer. It therefore
// moves with the item, and the items must have been painted before this runs.
void ItemList::DrawToggles()
{
    if (items.empty())
        return;
    // Entry 0 stands for all: once it has a toggle, none are made again.
    if (!items[0].toggle) {
        for (u16 index = 0; index < items.size(); ++index) {
            ItemListEntry& item = items[index];
            if (!item.button)
                continue;
            auto toggle = CreateButton([this](ButtonControl&, ActionObject&) { toggleClicked = true; },
                                       static_cast<u16>(item.button->x + config.toggleX),
                                       static_cast<u16>(item.button->y + config.toggleY));
            if (!toggle)
                continue;
            item.toggle = std::move(*toggle);
            // A spec of its own needs the hook and an entry for this index; otherwise the first
            // spec serves, and with none the toggle stays without images.
            const ItemImageSpec* spec = toggleSpecHook && index < toggleSpecs.size() ? &toggleSpecs[index]
                                        : toggleSpecs.empty()                        ? nullptr
                                                                                     : &toggleSpecs[0];
            if (spec) {
                if (toggleMode_ == ButtonImageMode::TwoStatesSized) {
                    if (Succeeded(item.toggle->SetImage(toggleMode_, spec->width, spec->height))) {
                        if (!spec->normalPixels.Empty())
                            PutBufferRect(spec->normalPixels, item.toggle->StateImage(0).View(), 0, 0);
                        if (!spec->focusedPixels.Empty())
                            PutBufferRect(spec->focusedPixels, item.toggle->StateImage(1).View(), 0, 0);
                    }
                } else {
                    const std::array files{spec->normal, spec->focused};
                    static_cast<void>(item.toggle->SetImage(toggleMode_, files));
                }
            }
            if (toggleInitHook)
                toggleInitHook(*this, index);
        }
    }
    for (u16 index = 0; index < items.size(); ++index) {
        ItemListEntry& item = items[index];
        if (!item.toggle || !item.button || item.order < window.firstVisible || item.order > window.lastVisible ||
            item.order > config.orderCount)
            continue;
        ButtonControl& toggle = *item.toggle;
        const bool chosen = index == window.selected;
        if (labelsChanged_) {
            item.toggleLabel = index < toggleLabelIds.size() && toggleLabelIds[index] != NoString
                                   ? LoadHiiString(toggleLabelIds[index])
                                   : u"";
            // The toggle does not copy the text, so it lives in the entry.
            toggle.SetText(item.toggleLabel.c_str());
        }
        if (toggle.Text() && *toggle.Text()) {
            toggle.textX = config.textX;
            toggle.textY = config.textY;
            toggle.fontWidth = chosen ? config.selectedFontWidth : config.normalFontWidth;
            toggle.fontHeight = chosen ? config.selectedFontHeight : config.normalFontHeight;
        }
        if (chosen)
            toggle.SetFillColors(0, 0, 0, 0, 0, 0, 0, colours[SelectedLook], colours[SelectedLook]);
        else
            toggle.SetFillColors(0, 0, 0, 0, 0, 0, 0, colours[NormalLook], colours[HighlightedLook]);
        // A toggle lit by the pointer goes dark again when its item is not the selected one.
        if (!chosen)
            toggle.SetState(~ButtonState::Highlighted, ButtonState::None);
        toggle.SetState(~ButtonState::Selected, chosen ? ButtonState::Selected : ButtonState::None);
        Layer* target = item.button->GetLayer();
        // An item whose layer or pixels could not be had has nothing to blend into.
        if (!target || target->OwnPixels().Empty())
            continue;
        // The third picture exists only with three state images; in the other modes a selected
        // toggle shows the highlighted or normal one.
        const usize look = toggle.ImageMode() == ButtonImageMode::ThreeStates && toggle.Has(ButtonState::Selected)
                               ? SelectedLook
                           : toggle.Has(ButtonState::Highlighted) ? HighlightedLook
                                                                  : NormalLook;
        const bool alpha = toggle.GetLayer() && toggle.GetLayer()->composition.perPixelAlpha;
        BlendBufferRect(toggle.StateImage(look).View(), alpha, target->Pixels(), config.toggleX, config.toggleY);
        target->dirty = true;
    }
}

// Shifts the window by one order and leaves the selection alone. The buttons stay where they are
// until RepositionItems, which HandleAction calls after an arrow was used.
void ItemList::ScrollUp()
{
    if (window.firstVisible < 2)
        return;
    --window.firstVisible;
    window.lastVisible = static_cast<u16>(window.firstVisible + config.visibleRows - 1);
}

// Stops at orderCount and not at the number of entries, because items beyond it are never shown.
// With 4 rows and orderCount 6, the window goes from 1 to 4, over 2 to 5, to 3 to 6.
void ItemList::ScrollDown()
{
    if (window.lastVisible >= config.orderCount)
        return;
    ++window.lastVisible;
    window.firstVisible = static_cast<u16>(window.lastVisible - config.visibleRows + 1);
}

void ItemList::CreateArrows()
{
    if (!arrowSpec_ || up_)
        return;
    auto up = CreateButton([this](ButtonControl&, ActionObject&) { ScrollUp(); }, 0, 0);
    auto down = CreateButton([this](ButtonControl&, ActionObject&) { ScrollDown(); }, 0, 0);
    // Both arrows or none; the next Draw tries again.
    if (!up || !down)
        return;
    up_ = std::move(*up);
    down_ = std::move(*down);
    const std::array upFiles{arrowSpec_->upNormal, arrowSpec_->upFocused};
    const std::array downFiles{arrowSpec_->downNormal, arrowSpec_->downFocused};
    // The images give the arrows their size, which the centring below uses.
    static_cast<void>(up_->SetImage(ButtonImageMode::TwoStates, upFiles));
    static_cast<void>(down_->SetImage(ButtonImageMode::TwoStates, downFiles));
    const i32 rows = config.visibleRows;
    const i32 blockBottom = config.firstRowY + rows * ItemHeight() + (rows - 1) * config.rowSpacing;
    // Centres the arrow across the list and in the gap above the rows. With y 100, firstRowY 172
    // and an arrow of 30, it stands at 100 + 42 / 2 = 121. The lower arrow gets the gap between
    // the block's bottom and the list's.
    up_->SetPosition(static_cast<u16>(std::max(x + (width - up_->width) / 2, 0)),
                     static_cast<u16>(std::max(y + (config.firstRowY - y - up_->height) / 2, 0)));
    down_->SetPosition(static_cast<u16>(std::max(x + (width - down_->width) / 2, 0)),
                       static_cast<u16>(std::max(blockBottom + (y + height - blockBottom - down_->height) / 2 - 1, 0)));
}

EFI_STATUS ItemList::Draw()
{
    if (items.empty())
        return EFI_SUCCESS;
    if (!items[0].button)
        CreateItems();
    // Left alone during a drag, since RepositionItems would pull the held item away from the
    // pointer.
    if (!IsSelectedDragged()) {
        if (config.orderCount <= config.visibleRows) {
            window.firstVisible = 1;
            window.lastVisible = config.orderCount;
            RepositionItems();
        } else if (window.lastVisible > config.orderCount) {
            window.lastVisible = config.orderCount;
            window.firstVisible = static_cast<u16>(config.orderCount - config.visibleRows + 1);
            RepositionItems();
        }
    }
    const bool toggles = (style & ItemListStyle::Toggles) != ItemListStyle::None;
    for (u16 index = 0; index < items.size(); ++index) {
        ItemListEntry& item = items[index];
        if (!item.button)
            continue;
        const bool shown =
            item.order >= window.firstVisible && item.order <= window.lastVisible && item.order <= config.orderCount;
        if (!shown) {
            // An item that left the window takes its picture with it.
            if (Layer* layer = item.button->GetLayer())
                UnlinkLayer(*layer);
            continue;
        }
        if (labelsChanged_) {
            item.label =
                index < labelIds_.size() && labelIds_[index] != NoString ? LoadHiiString(labelIds_[index]) : u"";
            item.button->SetText(item.label.c_str());
            WrapItemText(index);
        }
        ApplyItemColours(index);
        item.button->textX = config.textX;
        item.button->textY = config.textY;
        // The toggles are blended into the item: it is painted anew under them each time.
        if (toggles)
            item.button->drawn = false;
        static_cast<void>(PaintItem(index));
    }
    // PaintItem raised the items one after the other, so the held one has to be raised last to lie
    // above its neighbours.
    if (IsSelectedDragged()) {
        if (Layer* layer = items[window.selected].button->GetLayer())
            MoveLayerToTop(*layer);
    }
    if (toggles)
        DrawToggles();
    // Cleared only here, because DrawToggles reads it too.
    labelsChanged_ = false;
    if (arrowsNeeded) {
        CreateArrows();
        if (up_) {
            // An arrow shows only while there is something more in its direction. HandleAction
            // uses the same tests, so a hidden arrow gets no actions.
            if (window.firstVisible != 1)
                static_cast<void>(up_->Draw());
            else if (up_->GetLayer())
                UnlinkLayer(*up_->GetLayer());
        }
        if (down_) {
            if (window.lastVisible != config.orderCount)
                static_cast<void>(down_->Draw());
            else if (down_->GetLayer())
                UnlinkLayer(*down_->GetLayer());
        }
    }
    return EFI_SUCCESS;
}

EFI_STATUS ItemList::SetFocus(bool on)
{
    // A control with a record takes the focus only while its condition is active. Giving the focus
    // up is never refused.
    if (on && record.package && EvaluateControlCondition(record) != ConditionState::Active)
        return EFI_UNSUPPORTED;
    if (!(focus && on))
        focus = on;
    return EFI_SUCCESS;
}

EFI_STATUS ItemList::SetPosition(u16 newX, u16 newY)
{
    if (newY == y)
        return EFI_SUCCESS;
    ControlBase::SetPosition(newX, newY);
    if (!items.empty() && items[0].button)
        RepositionItems();
    if (up_)
        up_->SetPosition(up_->x, newY);
    if (down_ && up_) {
        const i32 rows = config.visibleRows;
        down_->SetPosition(down_->x,
                           static_cast<u16>(newY + (rows - 1) * config.rowSpacing + ItemHeight() * rows + up_->height));
    }
    return EFI_SUCCESS;
}

// Scrolls as little as needed, and not at all if the order is in the window. With 4 rows and the
// window 1 to 4, order 6 gives 3 to 6; from there, order 2 gives 2 to 5.
void ItemList::ScrollIntoView(u16 order)
{
    if (order > window.lastVisible) {
        window.lastVisible = order;
        window.firstVisible = static_cast<u16>(std::max(order - config.visibleRows + 1, 1));
    } else if (order < window.firstVisible) {
        window.firstVisible = order;
        window.lastVisible = static_cast<u16>(order + config.visibleRows - 1);
    }
}

void ItemList::SelectIndex(u16 index)
{
    window.selected = index;
}

// EFI_UNSUPPORTED leaves the key to the owner, for example Up on the first item. On success
// HandleAction takes the pointer to the selected item.
EFI_STATUS ItemList::HandleKey(ActionObject& action)
{
    if (window.selected >= items.size())
        return EFI_UNSUPPORTED;
    ItemListEntry& chosen = items[window.selected];
    const u16 order = chosen.order;
    switch (action.Code()) {
    case ActionCode::Up:
    case ActionCode::Down: {
        const bool up = action.Code() == ActionCode::Up;
        if (up ? order <= 1 : order >= config.orderCount)
            return EFI_UNSUPPORTED;
        // The next item is found by its order and not by its index, so the selection moves as the
        // items stand on the screen.
        const auto next = FindByOrder(static_cast<u16>(up ? order - 1 : order + 1));
        if (!next)
            return EFI_UNSUPPORTED;
        SelectIndex(*next);
        ScrollIntoView(items[*next].order);
        RepositionItems();
        return EFI_SUCCESS;
    }
    case ActionCode::Enter: {
        if (chosen.Dragged())
            return EFI_UNSUPPORTED;
        if (chosen.callback) {
            // The callback may change the list: it runs from a copy.
            const ItemListEntry::Callback callback = chosen.callback;
            callback(*this, window.selected);
        }
        return EFI_SUCCESS;
    }
    case ActionCode::Increase:
    case ActionCode::Decrease: {
        const bool up = action.Code() == ActionCode::Increase;
        // Nothing is moved onto the last place by the keyboard.
        if (up ? order <= 1 : order + 1 >= config.itemCount)
            return EFI_UNSUPPORTED;
        const auto neighbour = FindByOrder(static_cast<u16>(up ? order - 1 : order + 1));
        if (!neighbour)
            return EFI_UNSUPPORTED;
        // The two entries swap their orders, which keeps them distinct. The selection is an index
        // and so stays with the moved item.
        items[*neighbour].order = order;
        chosen.order = static_cast<u16>(up ? order - 1 : order + 1);
        ScrollIntoView(chosen.order);
        RepositionItems();
        return EFI_SUCCESS;
    }
    case ActionCode::Escape:
        // Escape ends a drag; without one it is left to the owner.
        if (!chosen.Dragged())
            return EFI_UNSUPPORTED;
        chosen.dragOffset = 0;
        return EFI_SUCCESS;
    default:
        return EFI_UNSUPPORTED;
    }
}

// Moves the held button vertically within the rows in use. It changes neither order nor window;
// Reorder does the former, from the position set here.
bool ItemList::MoveWithPointer(u16 index, const ActionObject& action)
{
    ButtonControl& button = *items[index].button;
    const i32 shown = std::min(u16{config.orderCount}, u16{config.visibleRows});
    const i32 bottom = config.firstRowY + shown * ItemHeight() + (shown - 1) * config.rowSpacing - 1;
    // Taking off the grip's offset keeps the spot that was pressed under the pointer.
    i32 top = static_cast<i32>(action.pointer.y) - items[index].dragOffset;
    if (top < config.firstRowY)
        top = config.firstRowY;
    // With firstRowY 172 and four rows of 60 with spacing 5, bottom is 426, so the button gets no
    // further down than 366.
    if (top + button.height - 1 > bottom - 1)
        top = bottom - button.height;
    button.SetPosition(button.x, static_cast<u16>(std::max(top, 0)));
    return true;
}

// Compares the dragged button's edges with the neighbours in the window and gives it the order of
// the first one it overlaps enough. Positions are only read, so the button must be moved before
// the call, and the others are laid out by RepositionItems after it.
void ItemList::Reorder(u16 dragged)
{
    ItemListEntry& moving = items[dragged];
    const i32 d = moving.order;
    const i32 top = moving.button->y;
    const i32 bottom = top + moving.button->height - 1;
    // Keeps a configured 0 from dividing.
    const i32 divisor = std::max<i32>(config.overlapDivisor, 1);
    const i32 spacing = config.rowSpacing;
    for (i32 p = d + 1; p <= window.lastVisible; ++p) {
        const auto other = FindByOrder(static_cast<u16>(p));
        if (!other || !items[*other].button)
            continue;
        const ButtonControl& neighbour = *items[*other].button;
        // With divisor 5 a fifth of the neighbour must be covered. For one at 236 with height 60,
        // the threshold is 247, and a dragged bottom edge from 247 to 312 takes its place.
        const i32 threshold = neighbour.y + neighbour.height / divisor - 1;
        if (bottom < threshold || bottom > threshold + neighbour.height + spacing)
            continue;
        // The hook can refuse a move down past this neighbour, which ends the search; moves up are
        // not put to it.
        if (reorderVetoHook && reorderVetoHook(*this, *other))
            return;
        // Closes the gap: when order 1 goes to 3, the old 2 and 3 become 1 and 2, so the orders
        // stay distinct.
        for (ItemListEntry& item : items) {
            if (item.order >= d + 1 && item.order <= p)
                --item.order;
        }
        moving.order = static_cast<u16>(p);
        return;
    }
    for (i32 p = d - 1; p >= window.firstVisible && p >= 1; --p) {
        const auto other = FindByOrder(static_cast<u16>(p));
        if (!other || !items[*other].button)
            continue;
        const ButtonControl& neighbour = *items[*other].button;
        // The mirror case by the top edge. For a neighbour at 171 with height 60 and spacing 5, a
        // dragged top from 155 to 220 takes its place.
        const i32 threshold = neighbour.y - neighbour.height / divisor - spacing + 1;
        if (top < threshold || top > threshold + neighbour.height + spacing)
            continue;
        // Makes room: when order 3 goes to 1, the old 1 and 2 become 2 and 3.
        for (ItemListEntry& item : items) {
            if (item.order >= p && item.order <= d - 1)
                ++item.order;
        }
        moving.order = static_cast<u16>(p);
        return;
    }
}

// Handles one pointer action for one item. HandleAction calls it for all items in the window, so
// each call must also cope with a pointer that is elsewhere or holds another item.
EFI_STATUS ItemList::HandlePointerOn(u16 index, ActionObject& action, bool& toggleHandled)
{
    static_cast<void>(toggleHandled);
    ItemListEntry& item = items[index];
    if (!item.button)
        return EFI_UNSUPPORTED;
    ButtonControl& button = *item.button;
    const ActionCode code = action.Code();
    const bool inside = Inside(button, action);
    const bool withToggles = (style & (ItemListStyle::Toggles | ItemListStyle::InertToggles)) == ItemListStyle::Toggles;

    if (code == ActionCode::ButtonHeld) {
        EFI_STATUS status = EFI_UNSUPPORTED;
        if (item.Dragged()) {
            status = EFI_SUCCESS;
        } else {
            // A drag starts only on the item under the pointer, and only while no other is held.
            if (!inside || IsSelectedDragged())
                return EFI_UNSUPPORTED;
            SelectIndex(index);
            // A press that began on the toggle selects the item but must not drag it, however far
            // the pointer goes.
            pressOnToggle_ = withToggles && item.toggle && Inside(*item.toggle, action);
            if (!item.locked) {
                // The grip, from the button's top edge: pointer 250 on a button at 236 gives 14.
                item.dragOffset = static_cast<u8>((static_cast<i32>(action.pointer.y) - button.y) & 0xFF);
                status = EFI_SUCCESS;
            }
        }
        dragCounter = dragCounter == std::numeric_limits<u32>::max() ? DragCounterRestart : dragCounter + 1;
        if (!item.locked && !pressOnToggle_ && action.pointer.moved != 0 && item.Dragged() &&
            MoveWithPointer(index, action)) {
            // The button has already been moved, which Reorder needs. The others then close up
            // around it, while the skipped index keeps it at the pointer.
            Reorder(index);
            RepositionItems(index);
        }
        return status;
    }

    dragCounter = 0;
    if (index == window.selected) {
        // A fixed item is never dragged, so its press does not arm it: a click on it counts as it comes.
        if (code == ActionCode::Click && item.locked && inside && item.callback) {
            const ItemListEntry::Callback callback = item.callback;
            callback(*this, index);
            return EFI_SUCCESS;
        }
        // A click or a release counts here only after a press has picked the item up.
        if (!item.Dragged())
            return EFI_UNSUPPORTED;
        if (code == ActionCode::Click) {
            if (item.callback) {
                const ItemListEntry::Callback callback = item.callback;
                callback(*this, index);
            }
            return EFI_SUCCESS;
        }
        if (code == ActionCode::ButtonReleased) {
            if (item.locked)
                return EFI_UNSUPPORTED;
            // Takes the last position into account; then RepositionItems, now without a skip,
            // drops the item into its row.
            MoveWithPointer(index, action);
            Reorder(index);
            RepositionItems();
            return EFI_SUCCESS;
        }
        // Neither click nor release clears the offset above. The next action of another kind does,
        // and until then the item still counts as dragged.
        item.dragOffset = 0;
        return EFI_SUCCESS;
    }
    // While the selected item is held, the pointer passing over others must not select them.
    if (IsSelectedDragged())
        return EFI_UNSUPPORTED;
    if (inside) {
        SelectIndex(index);
        if (code == ActionCode::Click) {
            if (!item.callback)
                return EFI_UNSUPPORTED;
            const ItemListEntry::Callback callback = item.callback;
            callback(*this, index);
            return EFI_SUCCESS;
        }
        if (button.Has(ButtonState::Highlighted))
            return EFI_UNSUPPORTED;
        button.SetState(ButtonState::All, ButtonState::Highlighted);
        return EFI_SUCCESS;
    }
    // The pointer has left, so the item goes dark.
    if (button.Has(ButtonState::Highlighted)) {
        button.SetState(~ButtonState::Highlighted, ButtonState::None);
        return EFI_SUCCESS;
    }
    return EFI_UNSUPPORTED;
}

// Offers the action to the arrows, then to the toggles, then to the items. An arrow that takes it
// keeps it from the rest; a toggle does not, so that a click on it also selects its item.
EFI_STATUS ItemList::HandleAction(ActionObject& action)
{
    itemClicked = false;
    toggleClicked = false;
    if (items.empty() || !items[0].button)
        return EFI_UNSUPPORTED;

    if (arrowsNeeded) {
        EFI_STATUS arrow = EFI_UNSUPPORTED;
        if (up_ && window.firstVisible != 1)
            arrow = up_->HandleAction(action);
        if (arrow != EFI_SUCCESS && down_ && window.lastVisible != config.orderCount)
            arrow = down_->HandleAction(action);
        if (arrow == EFI_SUCCESS) {
            // The arrow's callback changed only the window, so the items have to be moved to
            // match.
            RepositionItems();
            return EFI_SUCCESS;
        }
    }

    bool toggleHandled = false;
    if ((style & (ItemListStyle::Toggles | ItemListStyle::InertToggles)) == ItemListStyle::Toggles) {
        for (ItemListEntry& item : items) {
            if (item.toggle && item.order >= window.firstVisible && item.order <= window.lastVisible &&
                item.toggle->HandleAction(action) == EFI_SUCCESS)
                toggleHandled = true;
        }
    }

    switch (action.kind) {
    case ActionKind::Pointer: {
        if (window.ignoreNextPointer) {
            window.ignoreNextPointer = false;
            return EFI_UNSUPPORTED;
        }
        bool handled = toggleHandled;
        // No early end after a success: the same move that lights one item must darken another.
        // The size is read again at each step because a callback may change the list.
        for (u16 index = 0; index < items.size(); ++index) {
            const u16 order = items[index].order;
            if (order < window.firstVisible || order > window.lastVisible || order > config.orderCount)
                continue;
            if (HandlePointerOn(index, action, toggleHandled) == EFI_SUCCESS)
                handled = true;
        }
        return handled ? EFI_SUCCESS : EFI_UNSUPPORTED;
    }
    case ActionKind::Key: {
        const EFI_STATUS status = HandleKey(action);
        if (status == EFI_SUCCESS) {
            // Read after HandleKey, so the pointer goes to the newly selected item, in the row
            // that RepositionItems gave it.
            const ButtonControl* button = items[window.selected].button.get();
            if (MousePointerProtocol* pointer = RunningPointer(); pointer && button) {
                pointer->MoveTo(pointer, static_cast<u32>(button->x + 3 * (button->width / 4)),
                                static_cast<u32>(std::max(button->y + button->height - PointerAboveBottom, 0)));
                // The move comes back as a pointer action, which is not the user's.
                window.ignoreNextPointer = true;
            }
            return EFI_SUCCESS;
        }
        // The items did not want the key, but a toggle did, which is enough for a success.
        return toggleHandled ? EFI_SUCCESS : status;
    }
    default:
        return toggleHandled ? EFI_SUCCESS : EFI_UNSUPPORTED;
    }
}
