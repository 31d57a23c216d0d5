/*
 * Runs a list of choices from its configuration to the reported row. Initialize comes first, then
 * the fonts, because SetItems measures the texts with them, then SetItems and SetIcons, which size
 * the rows, and SetListColors, which makes the bar in that size. The first Draw builds the row
 * layers once, so later changes of size do not reach them. Input moves the selection and the
 * window firstVisible to lastVisible, zero-based and inclusive, and Draw turns both into row
 * positions and pixels. Choose hands the selected row to the owner, who may destroy the list in
 * that call.
 */
#include "ui/widgets/DropDownList.h"

#include "ActionCode.h"
#include "render/GraphicsContext.h"
#include "render/Pointer.h"
#include "render/Shapes.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "ui/ActionObject.h"

namespace {

Result<ListImage> LoadListImage(const Guid& file)
{
    LoadedImage loaded = TRY(LoadImageByGuid(file));
    return ListImage{.pixels = std::move(loaded.pixels), .flag = loaded.hasAlpha};
}

}  // namespace

Result<std::unique_ptr<DropDownList>> DropDownList::Create()
{
    return TryMake<DropDownList>();
}

DropDownList::~DropDownList()
{
    highlight.reset();
    icon.reset();
    secondIcon.reset();
    // Each row leaves the compositor's list as it goes; the panel puts the screen back after them.
    rowLayers_.clear();
    scrollBar_.reset();
}

EFI_STATUS DropDownList::Initialize(const DropDownConfig& newConfig)
{
    TRY(SkinnedButton::Initialize(nullptr));
    focus = true;
    config = newConfig;
    // Provisional: SetItems replaces it by the number of ids it keeps, and must run before the
    // first Draw because PaintRow indexes ids_ by row.
    itemCount_ = config.itemCount;
    rowWidth = config.rowWidth;
    rowHeight = config.rowHeight;
    return EFI_SUCCESS;
}

// Sets nothing but the flag; the rows show the change at the next Draw, where PaintRow reads it
// for the bar, the font and the colour.
EFI_STATUS DropDownList::SetFocus(bool on)
{
    if (!(focus && on))
        focus = on;
    return EFI_SUCCESS;
}

EFI_STATUS DropDownList::SetPosition(u16 newX, u16 newY)
{
    // The offsets below are added to x and y, so the base has to store them first. Call this
    // before the first Draw, as the row layers take listX when they are made.
    ControlBase::SetPosition(newX, newY);
    listX = static_cast<u16>(x + config.listOffsetX);
    listY = static_cast<u16>(y + config.listOffsetY);
    return EFI_SUCCESS;
}

// Ids without a text drop out and the rest close up, so the row number reported to the owner
// counts the kept ids and differs from the place in its array once something was dropped.
EFI_STATUS DropDownList::SetItems(HiiHandle package, std::span<const StringId> ids)
{
    package_ = package;
    std::vector<StringId> kept;
    kept.reserve(config.itemCount);
    const u16 extra = config.itemCount > config.visibleRows ? static_cast<u16>(PopupScrollBarWidth() + 8) : 0;
    // Starts from the present text room, so the rows never get narrower. With rowWidth 200 and
    // textX 20 it starts at 180: a text of 150 pixels leaves 200 plus extra, one of 230 gives 250
    // plus extra.
    i32 widest = i32{rowWidth} - config.textX;
    for (const StringId id : ids.first(std::min<usize>(ids.size(), config.itemCount))) {
        if (id == NoString)
            continue;
        const auto text = FindHiiString(package, id);
        if (!text)
            continue;
        widest = std::max(widest, GetStringPixelWidth(*text, selectedFontWidth, selectedFontHeight));
        kept.push_back(id);
    }
    ids_ = std::move(kept);
    itemCount_ = static_cast<u16>(ids_.size());
    rowWidth = static_cast<u16>(config.textX + widest + extra);
    return EFI_SUCCESS;
}

// An icon that is already there stays and its GUID is not read. If a file fails to load, the
// function returns before the row size is touched.
EFI_STATUS DropDownList::SetIcons(const Guid& first, const Guid& second)
{
    if (!icon)
        icon = TRY(LoadListImage(first));
    if (!secondIcon)
        secondIcon = TRY(LoadListImage(second));
    rowHeight = static_cast<u16>(std::max<i32>(rowHeight, icon->Height()));
    // An icon 24 wide with margin 4 needs 32 pixels. With textX 20, both rowWidth and textX grow
    // by 12, so the width left for the text stays the same.
    const i32 room = icon->Width() + 2 * config.iconMargin;
    if (room > config.textX) {
        rowWidth = static_cast<u16>(rowWidth + room - config.textX);
        config.textX = static_cast<u16>(room);
    }
    drawn = false;
    return EFI_SUCCESS;
}

void DropDownList::SetListColors(u32 normalText, u32 selectedText, u32 highlightFill)
{
    normalTextColour = normalText;
    selectedTextColour = selectedText;
    highlightColour = highlightFill;
    // An existing bar is kept: a later call changes the text colours but not the bar's pixels.
    if (highlight)
        return;
    // Without memory the rows go without a highlight bar.
    auto pixels = PixelImage::Allocate(rowWidth, rowHeight, highlightFill);
    if (!pixels)
        return;
    highlight = ListImage{.x = listX, .y = listY, .pixels = std::move(*pixels), .flag = config.highlightBlend != 0};
}

void DropDownList::SetListFonts(u16 normalWidth, u16 normalHeight, u16 selectedWidth, u16 selectedHeight)
{
    normalFontWidth = normalWidth;
    normalFontHeight = normalHeight;
    selectedFontWidth = selectedWidth;
    selectedFontHeight = selectedHeight;
}

// All or nothing: the rows gather in a local vector, and a failure returns with rowLayers_ still
// empty, which is what makes DrawRows try again.
EFI_STATUS DropDownList::CreateRowLayers()
{
    std::vector<std::unique_ptr<Layer>> rows;
    rows.reserve(itemCount_);
    for (u16 item = 0; item < itemCount_; ++item) {
        std::unique_ptr<Layer> row;
        TRY(CreateLayer(row));
        row->x = listX;
        row->y = listY;
        // The row can be opaque because PaintRow starts it with the panel's own pixels.
        row->composition.alphaEnabled = false;
        row->callback = LayerCallback::ClearDirtyAfterBlit;
        row->SetPixels(TRY(AllocateImageBuffer(rowWidth, rowHeight)));
        rows.push_back(std::move(row));
    }
    rowLayers_ = std::move(rows);
    return EFI_SUCCESS;
}

void DropDownList::DrawRows()
{
    if (itemCount_ == 0 || config.visibleRows == 0)
        return;
    // No layers yet means the first drawing: the window is placed here around the row that the
    // owner preselected.
    if (rowLayers_.empty()) {
        firstVisible = 0;
        scrollable_ = itemCount_ > config.visibleRows;
        // Both numbers are at least 1 after the check above, so the subtraction cannot wrap.
        lastVisible = static_cast<u16>(std::min(u16{config.visibleRows}, itemCount_) - 1);
        if (selected >= itemCount_)
            selected = 0;
        // With 10 items and 4 rows the window starts as 0 to 3. Selecting 5 puts that row on top,
        // 5 to 8; selecting 8 would run past the end, so the window becomes the last full page, 6
        // to 9.
        if (selected > lastVisible) {
            if (selected + config.visibleRows - 1 > itemCount_ - 1) {
                lastVisible = static_cast<u16>(itemCount_ - 1);
                firstVisible = static_cast<u16>(itemCount_ - config.visibleRows);
            } else {
                firstVisible = selected;
                lastVisible = static_cast<u16>(selected + config.visibleRows - 1);
            }
        }
        // The next Draw tries again.
        if (Failed(CreateRowLayers()))
            return;
    }
    for (u16 item = 0; item < itemCount_; ++item) {
        Layer& row = *rowLayers_[item];
        if (item < firstVisible || item > lastVisible) {
            UnlinkLayer(row);
            continue;
        }
        // With listY 100, a pitch of 22 and firstVisible 3, item 5 lands at 144.
        row.y = listY + (item - firstVisible) * Pitch();
        PaintRow(item, row);
        // RaiseOnDraw queues the rows again even if they are queued, because Draw has just moved
        // the panel to the top and they must lie above it.
        if (!row.Queued() || (listFlags & DropDownFlags::RaiseOnDraw) != DropDownFlags::None)
            QueueLayer(row);
        row.dirty = true;
    }
}

void DropDownList::PaintRow(u16 item, Layer& row)
{
    Surface pixels = row.Pixels();
    // Copying the piece of panel under the row wipes the previous text and bar, so that blending
    // does not pile up from one Draw to the next.
    if (layer_)
        GetBufferRect(layer_->Pixels(), row.x - layer_->x, row.y - layer_->y, pixels);
    u16 fontW = normalFontWidth;
    u16 fontH = normalFontHeight;
    u32 colour = normalTextColour;
    if (item == selected && focus && highlight) {
        // Percent of transparency becomes an alpha from 255 down to 0: 0 gives 255, 30 gives 178,
        // and 100 or more gives 0.
        const u32 barAlpha = config.highlightTransparency < 100 ? (100 - config.highlightTransparency) * 255 / 100 : 0;
        const i32 w = std::min(highlight->Width(), pixels.width);
        const i32 h = std::min(highlight->Height(), pixels.height);
        for (i32 r = 0; r < h; ++r) {
            const u32* from = highlight->pixels.View().Row(r);
            u32* to = pixels.Row(r);
            for (i32 c = 0; c < w; ++c) {
                if (config.highlightBlend != 0)
                    to[c] = AlphaBlendPixel(from[c], to[c], barAlpha);
                else
                    PaintPixel(to[c], from[c]);
            }
        }
    }
    // Kept apart from the bar, so that the selected row still stands out by font and colour when
    // the bar could not be allocated.
    if (item == selected && focus) {
        fontW = selectedFontWidth;
        fontH = selectedFontHeight;
        colour = selectedTextColour;
    }
    const StringId id = ids_[item];
    if (id == NoString)
        return;
    const String text = LoadHiiString(package_, id);
    auto rendered = RenderString(text, fontW, fontH, colour);
    if (!rendered)
        return;
    const i32 iconWidth = icon ? icon->Width() : 0;
    // The text starts at 4, or 4 past the icon: margin 4 and width 24 give 32. Of the flags below
    // the first one set wins, in the order centre, right, textX.
    i32 tx = iconWidth > 0 ? config.iconMargin + iconWidth + 4 : 4;
    if ((listFlags & DropDownFlags::CentreText) != DropDownFlags::None) {
        const i32 room = iconWidth > 0 ? rowWidth - config.iconMargin - iconWidth : rowWidth;
        tx = (room - rendered->Width()) / 2;
    } else if ((listFlags & DropDownFlags::RightText) != DropDownFlags::None) {
        tx = rowWidth - rendered->Width() - 1;
    } else if ((listFlags & DropDownFlags::AtTextX) != DropDownFlags::None) {
        tx = config.textX;
    }
    BlendBufferRect(rendered->pixels.View(), true, pixels, tx, config.textY);
}

EFI_STATUS DropDownList::Draw()
{
    // The panel goes first because the rows copy its pixels.
    TRY(SkinnedButton::Draw());
    if (layer_ && (listFlags & DropDownFlags::RaiseOnDraw) != DropDownFlags::None)
        MoveLayerToTop(*layer_);
    DrawRows();
    if (!scrollable_ || rowLayers_.empty())
        return EFI_SUCCESS;
    // Made once. Without it the list still works by keys and wheel, and the next Draw tries again.
    if (!scrollBar_) {
        auto bar = ScrollBarControl::Create();
        if (!bar)
            return EFI_SUCCESS;
        scrollBar_ = std::move(*bar);
        static_cast<void>(scrollBar_->Initialize(nullptr));
        scrollBar_->SetCallback([this](ScrollBarControl&, const ScrollReport& report) { OnScroll(report); });
        scrollBar_->SetPosition(static_cast<u16>(listX + rowWidth + 4), listY);
        scrollBar_->SetDimensions(PopupScrollBarWidth(), static_cast<u16>(Pitch() * config.visibleRows));
    }
    // The wheel may have moved the selection out of the window.
    if (selected < firstVisible) {
        firstVisible = selected;
        lastVisible = static_cast<u16>(selected + config.visibleRows - 1);
    } else if (selected > lastVisible) {
        lastVisible = selected;
        firstVisible = static_cast<u16>(selected - config.visibleRows + 1);
    }
    // The bar counts in pixels of the whole list. With a pitch of 22, 10 items and the window 3 to
    // 6, it gets 66, 154 and 220. The fields are i16, so pitch times items must stay below 32768.
    scrollBar_->firstVisible = static_cast<i16>(Pitch() * firstVisible);
    scrollBar_->lastVisible = static_cast<i16>(Pitch() * (lastVisible + 1));
    scrollBar_->total = static_cast<i16>(Pitch() * itemCount_);
    return scrollBar_->Draw();
}

void DropDownList::MoveUp()
{
    if (selected == 0)
        return;
    --selected;
    if (selected < firstVisible) {
        firstVisible = selected;
        lastVisible = static_cast<u16>(selected + config.visibleRows - 1);
    }
}

void DropDownList::MoveDown()
{
    // Also covers an empty list, since 0 + 1 >= 0.
    if (selected + 1 >= itemCount_)
        return;
    ++selected;
    if (selected > lastVisible) {
        lastVisible = selected;
        firstVisible = static_cast<u16>(selected - config.visibleRows + 1);
    }
}

void DropDownList::Choose()
{
    // A list without items has no row to report.
    if (!choice_ || itemCount_ == 0)
        return;
    // The callback may end the owner's loop and with it the list: it runs from a copy.
    ChoiceCallback choice = choice_;
    // The list may be gone when this returns, so both callers go on to return without touching a
    // member.
    choice(*this, selected);
}

void DropDownList::OnScroll(const ScrollReport& report)
{
    const i32 total = scrollBar_ ? scrollBar_->total : 0;
    const i32 track = scrollBar_ ? scrollBar_->TrackLength() : 0;
    const i32 thumb = scrollBar_ ? scrollBar_->Thumb().height : 0;
    const i32 pitch = Pitch();
    const i32 rows = config.visibleRows;
    const i32 count = itemCount_;
    if (report.code == ScrollCode::ArrowUp)
        return MoveUp();
    if (report.code == ScrollCode::ArrowDown)
        return MoveDown();
    // Guards the divisions below, and the clamps, whose upper bound count - rows must not be
    // negative.
    if (track <= 0 || pitch <= 0 || count <= rows)
        return;
    const i32 value = report.value;
    switch (report.code) {
    case ScrollCode::Up: {
        // With 20 items of pitch 20, total is 400; on a track of 200, value 55 maps to pixel 110
        // and so to row 5. With 5 rows the window is 5 to 9, and a selection below it is pulled up
        // to 9.
        const i32 first = std::clamp((total * value / track) / pitch, 0, count - rows);
        firstVisible = static_cast<u16>(first);
        lastVisible = static_cast<u16>(first + rows - 1);
        selected = std::min(selected, lastVisible);
        break;
    }
    case ScrollCode::Down: {
        // Taking off the thumb gives its top edge, and the added pitch moves on to the next row.
        // In the same list, value 120 with a thumb of 50 gives pixel 140, plus 20, so row 8.
        const i32 first = std::clamp(((value - thumb) * total / track + pitch) / pitch, 0, count - rows);
        firstVisible = static_cast<u16>(first);
        lastVisible = static_cast<u16>(first + rows - 1);
        selected = std::max(selected, firstVisible);
        break;
    }
    case ScrollCode::AtEnd: {
        i32 p = total * value / track;
        if (p / pitch >= count)
            p = pitch * (count - 1);
        const i32 last = std::clamp(p / pitch, rows - 1, count - 1);
        lastVisible = static_cast<u16>(last);
        firstVisible = static_cast<u16>(last - rows + 1);
        break;
    }
    default:
        break;
    }
}

EFI_STATUS DropDownList::HandlePointer(ActionObject& action)
{
    const ActionCode code = action.Code();
    // Escape can arrive in a pointer action too and closes the list like the key.
    if (code == ActionCode::Escape)
        return EFI_ABORTED;
    EFI_STATUS status = EFI_UNSUPPORTED;
    if (scrollable_ && scrollBar_)
        status = scrollBar_->HandleAction(action);
    // Before the first Draw both ends are 0 and there are no layers; the size check keeps the loop
    // out.
    for (u16 item = firstVisible; item <= lastVisible && item < rowLayers_.size(); ++item) {
        if (!rowLayers_[item]->Bounds().Contains(action.pointer.x, action.pointer.y))
            continue;
        if (code == ActionCode::PointerMoved) {
            selected = item;
            status = EFI_SUCCESS;
        } else if (code == ActionCode::Click) {
            // The row under the pointer was selected by the move that brought it there.
            status = EFI_SUCCESS;
            Choose();
            return status;
        }
    }
    const i32 wheel = static_cast<i32>(action.pointer.wheel);
    if (wheel != 0 && itemCount_ > 0) {
        // As in every list of the screen, a turn away from the user moves up.
        selected = static_cast<u16>(std::clamp<i32>(i32{selected} - wheel, 0, itemCount_ - 1));
        // The pointer goes along to the middle of the new row. Left behind, its next move would
        // select the row under it again.
        if (MousePointerProtocol* pointer = RunningPointer(); pointer && selected < rowLayers_.size()) {
            const Layer& row = *rowLayers_[selected];
            const i32 rowY = listY + (i32{selected} - firstVisible) * Pitch();
            pointer->MoveTo(pointer, static_cast<u32>(row.x + row.Width() / 2),
                            static_cast<u32>(std::max(rowY + row.Height() / 2, 0)));
        }
        status = EFI_SUCCESS;
    }
    if (status == EFI_SUCCESS)
        focus = true;
    return status;
}

EFI_STATUS DropDownList::HandleKey(ActionObject& action)
{
    const i32 rows = config.visibleRows;
    const i32 count = itemCount_;
    switch (action.Code()) {
    // The arrow keys count as handled even at the ends of the list, where nothing moves.
    case ActionCode::Up:
        MoveUp();
        return EFI_SUCCESS;
    case ActionCode::Down:
        MoveDown();
        return EFI_SUCCESS;
    case ActionCode::PageUp:
        if (count == 0)
            return EFI_SUCCESS;
        // A page is one row less than the window. With 5 rows, 10 goes to 6 with the window 2 to
        // 6, and 6 goes to 2 with the window 0 to 4.
        if (selected < rows - 1) {
            selected = 0;  // The window follows at the next Draw.
        } else {
            const i32 s = selected - rows + 1;
            selected = static_cast<u16>(s);
            firstVisible = static_cast<u16>(s < rows - 1 ? 0 : s - rows + 1);
            lastVisible = static_cast<u16>(s < rows - 1 ? rows - 1 : s);
        }
        return EFI_SUCCESS;
    case ActionCode::PageDown:
        if (count == 0)
            return EFI_SUCCESS;
        // With 20 items and 5 rows, 2 goes to 6 on top of the window 6 to 10; 13 goes to 17 in the
        // last window, 15 to 19; 16 goes straight to 19.
        if (selected + rows - 1 > count - 1) {
            selected = static_cast<u16>(count - 1);
        } else {
            const i32 s = selected + rows - 1;
            selected = static_cast<u16>(s);
            const bool nearEnd = s + rows - 1 > count - 1;
            firstVisible = static_cast<u16>(nearEnd ? count - rows : s);
            lastVisible = static_cast<u16>(nearEnd ? count - 1 : s + rows - 1);
        }
        return EFI_SUCCESS;
    case ActionCode::Enter:
        Choose();
        return EFI_SUCCESS;
    case ActionCode::Escape:
        return EFI_ABORTED;
    case ActionCode::Home:
    case ActionCode::End:
        return EFI_SUCCESS;
    default:
        return EFI_UNSUPPORTED;
    }
}

EFI_STATUS DropDownList::HandleAction(ActionObject& action)
{
    switch (action.kind) {
    case ActionKind::Pointer:
        return HandlePointer(action);
    case ActionKind::Key:
        return HandleKey(action);
    default:
        return EFI_UNSUPPORTED;
    }
}
