#include "tools/browser/SystemBrowser.h"

#include "core/support/HiiStrings.h"
#include "core/support/Pool.h"
#include "core/support/Protocols.h"
#include "render/GraphicsContext.h"
#include "render/layout/ThemeImages.h"
#include "strings/SystemBrowser.h"
#include "tools/ToolScreen.h"
#include "tools/browser/BoardDeviceTable.h"
#include "tools/browser/BrowserItems.h"
#include "ui/ActionObject.h"
#include "ui/FrameObject.h"

namespace {

constinit SystemBrowserToolProtocol ownInterface{.RunSystemBrowser = RunSystemBrowser,
                                                 .GetSystemConfigurationText = GetSystemConfigurationText};

constinit SystemBrowserPage* runningPage = nullptr;

// A redraw at least once a second while ticks arrive.
constexpr u32 TicksPerRedraw = 10;

// Sets the page that runs for a scope, and gives back the one before.
class RunningPage {
public:
    explicit RunningPage(SystemBrowserPage& page) : previous_(runningPage) { runningPage = &page; }
    ~RunningPage() { runningPage = previous_; }
    RunningPage(const RunningPage&) = delete;
    RunningPage& operator=(const RunningPage&) = delete;

private:
    SystemBrowserPage* previous_;
};

// Sets the text dump for a scope, and gives back its earlier state: the dump may run inside an open browser.
class DumpScope {
public:
    DumpScope() : previous_(TextDump().active) { TextDump().active = true; }
    ~DumpScope() { TextDump().active = previous_; }
    DumpScope(const DumpScope&) = delete;
    DumpScope& operator=(const DumpScope&) = delete;

private:
    bool previous_;
};

}  // namespace

SystemBrowserPage* CurrentBrowserPage()
{
    return runningPage;
}

std::pair<i32, i32> BoardPictureOrigin()
{
    if (!runningPage)
        return {0, 0};
    const Rect board = runningPage->BoardPicture();
    return {board.x, board.y};
}

SystemBrowserWindow::~SystemBrowserWindow() = default;

EFI_STATUS SystemBrowserWindow::Initialize(SystemBrowserPage& page)
{
    const BrowserLayout& layout = CurrentBrowserLayout();
    auto image = TRY(LoadImageByGuid(BrowserBoard));
    auto board = std::make_unique<Layer>();
    const i32 pictureWidth = image.pixels.Width();
    const i32 pictureHeight = image.pixels.Height();
    board->SetPixels(std::move(image.pixels));
    board->composition.perPixelAlpha = image.hasAlpha;
    board->composition.keyEnabled = false;
    board->callback = LayerCallback::ClearDirtyAfterBlit;
    board->x = layout.pictureX;
    board->y = layout.pictureY;
    if (const GraphicsContext* screen = Graphics()) {
        board->x = std::max((screen->width - pictureWidth) / 2, 0);
        board->y = std::max((screen->height - pictureHeight) / 2, 0);
    }
    page.SetPageOrigin(0, static_cast<u16>(board->x), static_cast<u16>(board->y));
    board_ = std::move(board);
    TRY(WindowBase::Initialize(nullptr));
    title = LoadHiiString(Str::BrowserTitle);
    return EFI_SUCCESS;
}

EFI_STATUS SystemBrowserWindow::Draw()
{
    TRY(WindowBase::Draw());
    if (board_) {
        board_->dirty = true;
        QueueLayer(*board_);
    }
    return EFI_SUCCESS;
}

EFI_STATUS SystemBrowserWindow::HandleAction(ActionObject& action)
{
    if ((action.IsKey() || action.IsPointer()) && action.Code() == ActionCode::Escape)
        return EFI_ABORTED;
    return WindowBase::HandleAction(action);
}

SystemBrowserPage::~SystemBrowserPage()
{
    items.clear();
    window.reset();
}

Rect SystemBrowserPage::BoardPicture() const
{
    return window ? window->PictureRect() : Rect{origins[0].first, origins[0].second, 0, 0};
}

void SystemBrowserPage::SetPageOrigin(u8 index, u16 originX, u16 originY)
{
    if (index < BrowserPageCount)
        origins[index] = {originX, originY};
}

EFI_STATUS SystemBrowserPage::Initialize()
{
    if (!TextDump().active) {
        auto made = std::make_unique<SystemBrowserWindow>();
        TRY(made->Initialize(*this));
        const WindowLayout* frame = Graphics() && Graphics()->layout ? &Graphics()->layout->window : nullptr;
        const u16 left = frame ? frame->panelInsetLeft : 0;
        const u16 right = frame ? frame->panelInsetRight : 0;
        const u16 top = frame ? frame->panelInsetTop : 0;
        const u16 bottom = frame ? frame->panelInsetBottom : 0;
        const u16 titleHeight = frame ? frame->titleBarHeight : 0;
        const BrowserLayout& layout = CurrentBrowserLayout();
        const Rect picture = made->PictureRect();
        // The description lines lie below the picture, inside the window.
        const i32 textBottom = layout.textY + 2 * layout.lineSpacing + layout.textFontHeight + layout.marginY;
        const i32 bodyHeight = std::max(picture.height + 2 * layout.marginY, textBottom + layout.marginY);
        made->SetPosition(static_cast<u16>(std::max(picture.x - layout.marginX - left, 0)),
                          static_cast<u16>(std::max(picture.y - layout.marginY - top - titleHeight, 0)));
        made->SetDimensions(static_cast<u16>(picture.width + 2 * layout.marginX + left + right),
                            static_cast<u16>(bodyHeight + top + bottom + titleHeight));
        window = std::move(made);
    }
    ForgetUsbDeviceTable();
    const RunningPage running(*this);
    CreateBoardItems(*this, BoardDeviceTable());
    return EFI_SUCCESS;
}

EFI_STATUS SystemBrowserPage::Draw()
{
    if (window)
        window->Draw();
    // Whatever an earlier page showed goes.
    for (const auto& item : items)
        if (item->page != currentPage && item->IsRegionLink())
            static_cast<BrowserPictureItem&>(*item).Hide();
    bool focusTaken = false;
    for (const auto& item : items) {
        if (item->page != currentPage)
            continue;
        if (focusTaken)
            item->focus = false;
        item->Draw();
        focusTaken = focusTaken || item->focus;
        if (showAll && !item->focus) {
            item->focus = true;
            item->DrawHighlight();
            item->focus = false;
        }
    }
    return EFI_SUCCESS;
}

EFI_STATUS SystemBrowserPage::MoveTabFocus()
{
    showAll = false;
    std::vector<BrowserItem*> candidates;
    for (const auto& item : items)
        if (item->page == currentPage && !(currentPage != 0 && item->IsRegionLink()))
            candidates.push_back(item.get());
    if (candidates.empty())
        return EFI_UNSUPPORTED;
    usize next = 0;
    for (usize i = 0; i < candidates.size(); ++i)
        if (candidates[i]->focus) {
            candidates[i]->focus = false;
            next = i + 1 < candidates.size() ? i + 1 : 0;
            break;
        }
    for (const auto& item : items)
        if (item->page == currentPage)
            item->focus = false;
    candidates[next]->focus = true;
    return EFI_SUCCESS;
}

EFI_STATUS SystemBrowserPage::HandleAction(ActionObject& action)
{
    bool handled = false;
    if (currentPage == 0 && window) {
        const EFI_STATUS status = window->HandleAction(action);
        if (status == EFI_ABORTED)
            return EFI_ABORTED;
        handled = Succeeded(status);
    }
    const u8 shown = currentPage;
    for (const auto& item : items) {
        if (item->page != shown)
            continue;
        const EFI_STATUS status = item->HandleAction(action);
        if (status == EFI_ABORTED)
            return EFI_ABORTED;
        if (Failed(status))
            continue;
        handled = true;
        if (item->page != shown) {
            currentPage = item->page;
            break;
        }
        if (item->IsRegionLink() && shown != 0 && item->page == 0)
            break;
    }
    // A region link that closed its region puts the board back.
    for (const auto& item : items)
        if (item->IsRegionLink() && shown != 0 && static_cast<u8>(item->locator1) == shown && item->page == 0) {
            currentPage = 0;
            handled = true;
        }
    if (!handled && action.IsKey()) {
        if (action.key.scanCode == ScanCode::F1) {
            showAll = !showAll;
            return EFI_SUCCESS;
        }
        if (action.key.character == u'\t')
            return MoveTabFocus();
    }
    return handled ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

void InstallSystemBrowserTool()
{
    InstallProtocolOnce(ownInterface);
}

EFI_STATUS EFIAPI RunSystemBrowser()
{
    FrameObject* clock = FindSetupClockFrame();
    ChooseBrowserLayout();
    auto page = std::make_unique<SystemBrowserPage>();
    const RunningPage running(*page);
    TRY(page->Initialize());
    // A clock that the window covers is not drawn over it.
    if (clock && page->window && !page->window->LayerRect().Intersect(clock->Bounds()).Empty())
        clock = nullptr;
    auto action = TRY(ActionObject::Create());
    EFI_STATUS status = EFI_SUCCESS;
    u32 ticks = 0;
    while (status != EFI_ABORTED) {
        if (status == EFI_SUCCESS) {
            page->Draw();
            RefreshSetupClock(clock);
            FlushLayers();
        }
        action->ClearAction();
        status = action->GetAction();
        if (Failed(status))
            continue;
        status = page->HandleAction(*action);
        if (action->IsTicks() && ++ticks % TicksPerRedraw == 0 && status != EFI_ABORTED)
            status = EFI_SUCCESS;
    }
    return EFI_SUCCESS;
}

char16_t* EFIAPI GetSystemConfigurationText(char16_t** text)
{
    ChooseBrowserLayout();
    String collected = u"System Configuration:\n";
    {
        const DumpScope dump;
        const String earlier = std::exchange(TextDump().text, String());
        auto page = std::make_unique<SystemBrowserPage>();
        const RunningPage running(*page);
        // One tick, as the browser's loop hands them over, lets every polling item read its device once.
        auto tick = ActionObject::Create();
        if (tick && Succeeded(page->Initialize())) {
            for (const auto& item : page->items) {
                (*tick)->kind = ActionKind::Ticks;
                (*tick)->ticks = 1;
                item->refreshCountdown = 1;
                item->HandleAction(**tick);
                item->focus = true;
                item->Draw();
                item->focus = false;
            }
        }
        collected += TextDump().text;
        TextDump().text = earlier;
    }
    auto pool = Buffer::Allocate((collected.size() + 1) * sizeof(char16_t));
    char16_t* result = nullptr;
    if (pool) {
        CopyBytes(pool->AsBytes(), TerminatedBytes(collected));
        result = reinterpret_cast<char16_t*>(pool->Release());
    }
    if (text)
        *text = result;
    return result;
}
