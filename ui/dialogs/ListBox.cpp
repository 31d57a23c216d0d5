#include "ui/dialogs/ListBox.h"

#include <algorithm>

#include "ActionCode.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/HiiStrings.h"
#include "core/support/TextColumns.h"
#include "render/GraphicsContext.h"
#include "render/Pointer.h"
#include "render/layout/LayoutTable.h"
#include "render/text/LayerHelpers.h"
#include "ui/ActionObject.h"
#include "ui/widgets/ScrollBar.h"

namespace {

constexpr u32 BarColour = 0x1897A3;  // 0x574008 on the easy page.
constexpr u32 TextColour = 0xFFFFFF;
// A list is never narrower than this many units of 8 pixels, before the 5 that the geometry adds.
constexpr u16 LeastWidthUnits = 45;
constexpr u16 TitleUnitsExtra = 7;
constexpr u16 ScrollBarUnits = 3;
constexpr u16 EdgeUnits = 5;
constexpr i32 UnitWidth = 8;
constexpr i32 LeastLineHeight = 19;
constexpr i32 RowTextInset = 4;
// The scroll bar stands this far right of the rows' end, less its width.
constexpr i32 ScrollBarShift = 28;
constexpr i32 LeastTopGap = 8;
constexpr TextFlags RowTextFlags = TextFlags::BoxRect | TextFlags::Left;

}  // namespace

ListBoxBase::~ListBoxBase() = default;

EFI_STATUS ListBoxBase::Initialize(const SetupControlRecord* question)
{
    TRY(WindowBase::Initialize(question));
    const GraphicsContext* context = Graphics();
    if (!context || !question)
        return EFI_NOT_READY;
    focus = true;
    fontWidth = context->fontWidth;
    fontHeight = context->fontHeight;
    package = question->package;
    const OneOfOptions options = TRY(GetOneOfOptions(*question));
    i32 widest = 0;
    stringIds.clear();
    optionIndex.clear();
    for (usize i = 0; i < options.texts.size(); ++i) {
        const StringId id = options.texts[i];
        if (id == NoString)
            continue;
        const String text = LoadHiiString(options.package, id);
        if (text.empty())
            continue;
        widest = std::max(widest, GetStringPixelWidth(text, fontWidth, fontHeight));
        stringIds.push_back(id);
        optionIndex.push_back(static_cast<u16>(i));
    }
    package = options.package;
    if (stringIds.empty())
        return EFI_NOT_FOUND;
    title = GetFirstSegmentText(LoadHiiString(question->package, static_cast<StringId>(question->prompt)),
                                titleFontWidth, titleFontHeight);
    u16 units = static_cast<u16>(std::min<i32>(widest / UnitWidth, 0xFFFF));
    units = std::max<u16>(units, static_cast<u16>(MeasureTextWidth(title) / TextColumnWidth + TitleUnitsExtra));
    units = std::max(units, LeastWidthUnits);
    units =
        std::max<u16>(units, static_cast<u16>(GetStringPixelWidth(title, titleFontWidth, titleFontHeight) / UnitWidth));
    return ComputeListGeometry(units);
}

EFI_STATUS ListBoxBase::ComputeListGeometry(u16 widthUnits)
{
    const GraphicsContext* context = Graphics();
    if (!context || !context->layout)
        return EFI_NOT_READY;
    const LayoutTable& layout = *context->layout;
    const i32 lineHeight = std::max<i32>(context->lineHeight, LeastLineHeight);
    i32 units = widthUnits + EdgeUnits;
    selected = 0;
    visibleRows = std::max<u16>(1, std::min(Count(), ListVisibleRows));
    scrollShown = Count() > ListVisibleRows;
    if (scrollShown)
        units += ScrollBarUnits;
    first = 0;
    last = static_cast<u16>(visibleRows - 1);
    rowWidth = static_cast<u16>(UnitWidth * (units - (scrollShown ? ScrollBarUnits : 0)));
    rowHeight = static_cast<u16>(layout.controls.rowPadding + lineHeight);
    const i32 listWidth = UnitWidth * units + 2 * layout.popup.insetX;
    const i32 listHeight =
        visibleRows * rowHeight + layout.popup.bottomMargin + layout.popup.titleHeight + context->lineHeight;
    const i32 left = std::max(0, (context->width - listWidth) / 2);
    const i32 top = std::max((context->height - listHeight) / 2, layout.popup.minimumTop + LeastTopGap);
    SetPosition(static_cast<u16>(left), static_cast<u16>(top));
    SetDimensions(static_cast<u16>(listWidth), static_cast<u16>(listHeight));
    listX = static_cast<u16>(left + layout.popup.insetX);
    listY = static_cast<u16>(top + layout.popup.titleHeight + lineHeight);
    if (!scrollShown)
        return EFI_SUCCESS;
    if (!scrollBar) {
        scrollBar = TRY(ScrollBarControl::Create());
        TRY(scrollBar->Initialize(nullptr));
        scrollBar->SetCallback([this](ScrollBarControl&, const ScrollReport& report) { OnScroll(report); });
    }
    scrollBar->SetPosition(static_cast<u16>(listX + rowWidth - layout.popup.scrollBarWidth + ScrollBarShift), listY);
    scrollBar->SetDimensions(layout.popup.scrollBarWidth, static_cast<u16>(ListVisibleRows * rowHeight));
    return EFI_SUCCESS;
}

void ListBoxBase::SelectOption(u16 option)
{
    const auto row = std::ranges::find(optionIndex, option);
    selected = row == optionIndex.end() ? 0 : static_cast<u16>(row - optionIndex.begin());
    FollowSelection();
}

void ListBoxBase::FollowSelection()
{
    if (Count() == 0)
        return;
    selected = std::min<u16>(selected, Count() - 1);
    if (selected < first) {
        first = selected;
        last = static_cast<u16>(selected + visibleRows - 1);
    } else if (selected > last) {
        last = selected;
        first = static_cast<u16>(selected - visibleRows + 1);
    }
}

Rect ListBoxBase::RowRect(u16 row) const
{
    return {listX, listY + (row - first) * rowHeight, rowWidth, rowHeight};
}

EFI_STATUS ListBoxBase::Draw()
{
    TRY(WindowBase::Draw());
    if (scrollBar) {
        FollowSelection();
        scrollBar->firstVisible = static_cast<i16>(first);
        scrollBar->lastVisible = static_cast<i16>(last);
        scrollBar->total = static_cast<i16>(std::min<u16>(Count(), 0x7FFF));
        TRY(scrollBar->Draw());
    }
    return DrawRows();
}

EFI_STATUS ListBoxBase::DrawRows()
{
    for (u16 row = first; row <= last && row < Count(); ++row) {
        const Rect rect = RowRect(row);
        u32 colour = textColour.value_or(TextColour);
        if (focus && row == selected) {
            // A row without its bar still shows its text.
            static_cast<void>(CreateBoxLayer(rect.x, rect.y, rect.width, rect.height,
                                             {.outline = barColour.value_or(BarColour)}, 0, BoxStyle::Solid));
            colour = selectedTextColour.value_or(TextColour);
        }
        TRY(DrawText(rect.x + textX + RowTextInset, rect.y + textY, rect.width - 2 * RowTextInset, rect.height,
                     LoadHiiString(package, stringIds[row]), fontWidth, fontHeight, RowTextFlags, colour, KeyColour));
    }
    return EFI_SUCCESS;
}

void ListBoxBase::ReportChoice(bool chosen)
{
    if (!choice_)
        return;
    if (chosen && selected < Count())
        choice_(*this, selected);
    else
        choice_(*this, std::nullopt);
}

void ListBoxBase::MoveSelection(i32 rows)
{
    if (Count() == 0)
        return;
    selected = static_cast<u16>(std::clamp<i32>(selected + rows, 0, Count() - 1));
}

EFI_STATUS ListBoxBase::HandleAction(ActionObject& action)
{
    const EFI_STATUS window = WindowBase::HandleAction(action);
    if (window == EFI_ABORTED) {
        ReportChoice(false);
        return EFI_SUCCESS;
    }
    if (Succeeded(window))
        return window;
    if (action.IsTicks())
        return EFI_UNSUPPORTED;
    if (action.IsPointer())
        return HandlePointer(action);
    if (!action.IsKey())
        return EFI_UNSUPPORTED;
    // A key ends a drag of the thumb whose release the list never saw.
    if (scrollBar)
        scrollBar->EndDrag();
    const i32 page = std::max<i32>(visibleRows - 1, 1);
    switch (action.Code()) {
    case ActionCode::Up:
        MoveSelection(-1);
        break;
    case ActionCode::Down:
        MoveSelection(1);
        break;
    case ActionCode::PageUp:
        MoveSelection(-page);
        break;
    case ActionCode::PageDown:
        MoveSelection(page);
        break;
    case ActionCode::Enter:
        ReportChoice(true);
        break;
    case ActionCode::Escape:
        ReportChoice(false);
        break;
    case ActionCode::Home:
    case ActionCode::End:
        break;
    default:
        return EFI_UNSUPPORTED;
    }
    return EFI_SUCCESS;
}

EFI_STATUS ListBoxBase::HandlePointer(ActionObject& action)
{
    const ActionCode code = action.Code();
    if (code == ActionCode::Escape) {
        ReportChoice(false);
        return EFI_SUCCESS;
    }
    bool handled = false;
    if (scrollBar)
        handled = Succeeded(scrollBar->HandleAction(action));
    for (u16 row = first; row <= last && row < Count(); ++row) {
        if (!RowRect(row).Contains(action.pointer.x, action.pointer.y))
            continue;
        if (code == ActionCode::PointerMoved) {
            selected = row;
            handled = true;
        } else if (code == ActionCode::Click) {
            handled = true;
            ReportChoice(true);
            return EFI_SUCCESS;  // The owner may have ended the list.
        }
    }
    const i32 wheel = static_cast<i32>(action.pointer.wheel);
    if ((code == ActionCode::WheelUp || code == ActionCode::WheelDown) && wheel != 0) {
        MoveSelection(-wheel);  // A step away from the user moves up.
        FollowSelection();
        if (MousePointerProtocol* pointer = RunningPointer()) {
            const Rect rect = RowRect(selected);
            pointer->MoveTo(pointer, static_cast<u32>(rect.x + rect.width / 2),
                            static_cast<u32>(rect.y + rect.height / 2));
        }
        handled = true;
    }
    if (!handled)
        return EFI_UNSUPPORTED;
    focus = true;
    return EFI_SUCCESS;
}

void ListBoxBase::OnScroll(const ScrollReport& report)
{
    if (Count() == 0)
        return;
    const u16 lastRow = Count() - 1;
    const u16 topMost = static_cast<u16>(Count() - visibleRows);
    const i32 track = scrollBar ? scrollBar->TrackLength() : 0;
    switch (report.code) {
    case ScrollCode::ArrowUp:
        selected = selected == 0 ? lastRow : static_cast<u16>(selected - 1);
        FollowSelection();
        return;
    case ScrollCode::ArrowDown:
        selected = selected >= lastRow ? 0 : static_cast<u16>(selected + 1);
        FollowSelection();
        return;
    default:
        break;
    }
    if (track <= 0)
        return;
    const i32 thumb = scrollBar->Thumb().height;
    switch (report.code) {
    case ScrollCode::Up:
        first = static_cast<u16>(std::min<i32>(i32{Count()} * report.value / track, topMost));
        last = static_cast<u16>(first + visibleRows - 1);
        if (selected > last)
            selected = first;
        break;
    case ScrollCode::Down:
        first =
            static_cast<u16>(std::min<i32>(std::max(0, i32{report.value} - thumb) * i32{Count()} / track + 1, topMost));
        last = static_cast<u16>(first + visibleRows - 1);
        if (selected < first)
            selected = last;
        break;
    case ScrollCode::AtEnd:
        last = static_cast<u16>(std::clamp<i32>(i32{Count()} * report.value / track, visibleRows - 1, lastRow));
        first = static_cast<u16>(last - visibleRows + 1);
        selected = std::clamp(selected, first, last);
        break;
    default:
        break;
    }
}
