#include "ui/dialogs/PopupList.h"

#include <algorithm>
#include <vector>

#include "ActionCode.h"
#include "core/support/HiiStrings.h"
#include "render/GraphicsContext.h"
#include "render/layout/LayoutTable.h"
#include "render/text/TextRendering.h"
#include "strings/Dialogs.h"
#include "strings/PostScreen.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/BoxScreen.h"
#include "ui/dialogs/ModalLoop.h"
#include "ui/widgets/ScrollBar.h"

namespace {

constexpr u16 LeastCells = 34;
constexpr u16 EdgeCells = 4;
constexpr u16 ScrollBarCells = 3;
constexpr u16 EmptyRows = 2;
constexpr i32 CellWidth = 8;
constexpr i32 LeastLineHeight = 19;
constexpr i32 ScrollBarShift = 28;
constexpr i32 MessageInsetX = 8;
constexpr i32 MessageInsetY = 24;
constexpr u32 MessageColour = 0xFFFFFF;

u16 CellsOf(i32 pixels)
{
    return static_cast<u16>(std::clamp(pixels / CellWidth, 0, 0xFFFF));
}

}  // namespace

EFI_STATUS PopupListWindow::Initialize(HiiHandle texts, StringId titleId, std::span<const PopupItem> shown)
{
    const GraphicsContext* context = Graphics();
    if (!context)
        return EFI_NOT_READY;
    fontWidth = context->fontWidth;
    fontHeight = context->fontHeight;
    TRY(WindowBase::Initialize(nullptr));
    focus = true;
    package = texts;
    stringIds.clear();
    optionIndex.clear();
    if (shown.empty()) {
        title = LoadHiiString(Str::Information);
        emptyMessage_ = LoadHiiString(Str::NoBootDevice);
        if (title.empty())
            return EFI_OUT_OF_RESOURCES;
        return Layout(LeastCells, EmptyRows);
    }
    title = titleId == NoString ? String() : LoadHiiString(texts, titleId);
    if (title.empty())
        return EFI_OUT_OF_RESOURCES;
    u16 cells = std::max(LeastCells, CellsOf(GetStringPixelWidth(title, titleFontWidth, titleFontHeight)));
    for (usize i = 0; i < shown.size(); ++i) {
        const StringId id = shown[i].text;
        stringIds.push_back(id);
        optionIndex.push_back(static_cast<u16>(i));
        if (id != NoString)
            cells = std::max(cells, CellsOf(GetStringPixelWidth(LoadHiiString(texts, id), fontWidth, fontHeight)));
    }
    return Layout(cells, Count());
}

EFI_STATUS PopupListWindow::Layout(u16 cells, u16 rows)
{
    const GraphicsContext& context = *Graphics();
    if (!context.layout)
        return EFI_NOT_READY;
    const LayoutTable& layout = *context.layout;
    u16 widthCells = static_cast<u16>(cells + EdgeCells);
    visibleRows = std::max<u16>(1, rows);
    scrollShown = rows > ListVisibleRows;
    if (scrollShown) {
        visibleRows = ListVisibleRows;
        widthCells = static_cast<u16>(widthCells + ScrollBarCells);
    }
    first = 0;
    last = static_cast<u16>(visibleRows - 1);
    const i32 lineHeight = std::max<i32>(context.lineHeight, LeastLineHeight);
    rowWidth = static_cast<u16>((cells + EdgeCells) * CellWidth);
    rowHeight = static_cast<u16>(layout.controls.rowPadding + lineHeight);
    const i32 windowWidth = 2 * layout.popup.insetX + CellWidth * widthCells;
    const i32 windowHeight =
        rowHeight * visibleRows + layout.popup.bottomMargin + layout.popup.titleHeight + context.lineHeight;
    const i32 left = std::max(0, (context.width - windowWidth) / 2);
    const i32 top = std::max(0, (context.height - windowHeight) / 2);
    SetPosition(static_cast<u16>(left), static_cast<u16>(top));
    SetDimensions(static_cast<u16>(windowWidth), static_cast<u16>(windowHeight));
    listX = static_cast<u16>(left + layout.popup.insetX);
    listY = static_cast<u16>(top + layout.popup.titleHeight + lineHeight);
    if (!scrollShown)
        return EFI_SUCCESS;
    scrollBar = TRY(ScrollBarControl::Create());
    TRY(scrollBar->Initialize(nullptr));
    scrollBar->SetCallback([this](ScrollBarControl&, const ScrollReport& report) { OnScroll(report); });
    scrollBar->SetPosition(static_cast<u16>(listX + rowWidth - layout.popup.scrollBarWidth + ScrollBarShift), listY);
    scrollBar->SetDimensions(layout.popup.scrollBarWidth, static_cast<u16>(rowHeight * ListVisibleRows));
    return EFI_SUCCESS;
}

EFI_STATUS PopupListWindow::Draw()
{
    if (!Empty())
        return ListBoxBase::Draw();
    TRY(WindowBase::Draw());
    return DrawText(listX + MessageInsetX, listY + MessageInsetY, rowWidth, rowHeight, emptyMessage_, fontWidth,
                    fontHeight, TextFlags::Left, MessageColour, KeyColour);
}

EFI_STATUS PopupListWindow::HandleAction(ActionObject& action)
{
    if (!Empty()) {
        const EFI_STATUS status = ListBoxBase::HandleAction(action);
        if (status != EFI_ABORTED)
            return status;
        done = true;
        return EFI_SUCCESS;
    }
    const EFI_STATUS status = WindowBase::HandleAction(action);
    const bool cancelled =
        status == EFI_ABORTED || ((action.IsKey() || action.IsPointer()) && action.Code() == ActionCode::Escape);
    if (!cancelled)
        return status;
    chosen.reset();
    done = true;
    return EFI_SUCCESS;
}

EFI_STATUS RunPopupList(HiiHandle texts, StringId titleId, const PopupItem* items, u16 count, u16* selection)
{
    if ((count != 0 && !items) || !selection)
        return EFI_INVALID_PARAMETER;
    std::vector<PopupItem> shown;
    std::vector<u16> callerIndex;
    shown.reserve(std::min<usize>(count, PopupMaximumRows));
    for (u16 i = 0; i < count && shown.size() < PopupMaximumRows; ++i) {
        if (items[i].state == PopupItemHidden)
            continue;
        shown.push_back(items[i]);
        callerIndex.push_back(i);
    }
    const BoxScreen screen;
    TRY(screen.Status());
    auto window = TRY(TryMake<PopupListWindow>());
    TRY(window->Initialize(texts, titleId, shown));
    // The first row is the first shown item at or after the caller's; past the last, the first row.
    const auto start = std::ranges::lower_bound(callerIndex, *selection);
    window->selected = start == callerIndex.end() ? 0 : static_cast<u16>(start - callerIndex.begin());
    window->SetCallback([&window](ListBoxBase&, std::optional<u16> row) {
        window->chosen = row;
        window->done = true;
    });
    TRY(RunModalLoop({.window = *window, .done = [&window] { return window->done; }}));
    if (!window->chosen || *window->chosen >= callerIndex.size())
        return EFI_ABORTED;
    *selection = callerIndex[*window->chosen];
    return EFI_SUCCESS;
}
