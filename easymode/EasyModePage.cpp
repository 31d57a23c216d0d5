#include "easymode/EasyModePage.h"

#include "core/setup/FunctionKeys.h"
#include "core/support/EarlierLoad.h"
#include "core/support/Hooks.h"
#include "core/variables/Saving.h"
#include "core/variables/VariableCache.h"
#include "easymode/BoardSettings.h"
#include "easymode/EasyModeState.h"
#include "render/Capture.h"
#include "render/GraphicsContext.h"
#include "render/GraphicsScreen.h"
#include "strings/EasyMode.h"
#include "strings/Saving.h"
#include "ui/ActionObject.h"
#include "ui/ApplicationObject.h"
#include "ui/dialogs/MessageBox.h"

namespace {

constinit EasyModePage* activePage = nullptr;

// Where each key leads: the first map while the CPU EZ OC tile takes part, the second leaves it out of every path.
// Rows are found by their first value. The columns: self, up, down, left, right, next (Tab).
constexpr std::array<EasyFocusRow, TileCount> FocusMapWithCpuOc{{
    {0, 0, 3, 0, 1, 1},
    {1, 1, 4, 0, 2, 2},
    {2, 2, 5, 1, 2, 3},
    {3, 0, 6, 3, 4, 6},
    {4, 1, 7, 3, 5, 8},
    {5, 2, 8, 4, 5, 4},
    {6, 3, 6, 6, 7, 7},
    {7, 4, 7, 6, 8, 5},
    {8, 5, 8, 7, 8, 9},
    {9, 5, 8, 7, 8, 10},
    {10, 5, 8, 7, 8, 11},
    {11, 5, 8, 7, 8, 12},
    {12, 5, 8, 7, 8, 13},
    {13, 5, 8, 7, 8, 14},
    {14, 5, 8, 7, 8, 0},
}};
constexpr std::array<EasyFocusRow, TileCount> FocusMapWithoutCpuOc{{
    {0, 0, 3, 0, 1, 1},
    {1, 1, 7, 0, 2, 2},
    {2, 2, 5, 1, 2, 3},
    {3, 0, 6, 3, 7, 7},
    {4, 1, 7, 3, 5, 5},
    {5, 2, 5, 7, 5, 6},
    {6, 3, 6, 6, 8, 8},
    {7, 1, 8, 3, 5, 5},
    {8, 7, 8, 6, 5, 9},
    {9, 7, 8, 6, 5, 10},
    {10, 7, 8, 6, 5, 11},
    {11, 7, 8, 6, 5, 12},
    {12, 7, 8, 6, 5, 13},
    {13, 7, 8, 6, 5, 14},
    {14, 7, 8, 6, 5, 0},
}};

void Capture(ApplicationObject&, HotkeyObject&)
{
    static_cast<void>(CaptureScreen());
}

// The page's own function keys; F12 captures the screen as it does everywhere in setup.
constexpr std::array<HotkeyRow, 7> EasyHotkeyTable{{
    {.scanCode = ScanCode::F10, .character = 0, .shiftPattern = 0, .handler = EasySaveAndExitKey, .flag = 0},
    {.scanCode = ScanCode::F7, .character = 0, .shiftPattern = 0, .handler = EasyDiscardKey, .flag = 0},
    {.scanCode = ScanCode::F9, .character = 0, .shiftPattern = 0, .handler = EasyLoadDefaultsKey, .flag = 0},
    {.scanCode = ScanCode::F1, .character = 0, .shiftPattern = 0, .handler = EasyHelpKey, .flag = 1},
    {.scanCode = ScanCode::F6, .character = 0, .shiftPattern = 0, .handler = ToggleEasyModeHandler, .flag = 0},
    {.scanCode = ScanCode::Escape, .character = 0, .shiftPattern = 0, .handler = EasyEscapeKey, .flag = 0},
    {.scanCode = ScanCode::F12, .character = 0, .shiftPattern = 0, .handler = Capture, .flag = 0},
}};

// About once a second with the page's 50 ms tick.
constexpr u8 SlowTickCount = 20;
constexpr u32 NoTile = 0xFFFFFFFF;

// Blends `image` into `target` at (x, y), by its alpha when it has one.
void PaintOver(PixelImage& target, const LoadedImage& image, ScreenPoint at)
{
    BlendBufferRect(image.pixels.View(), image.hasAlpha, target.View(), at.x, at.y);
}

}  // namespace

Result<std::unique_ptr<EasyModePage>> EasyModePage::Create()
{
    auto page = TRY(TryMake<EasyModePage>());
    page->layout_ = &GetEasyPageLayout();
    const std::span<const EasyTileConstructor> constructors = EasyTileConstructorList();
    for (u16 code = 0; code < TileCount; ++code) {
        std::unique_ptr<EasyTile>& tile = page->tiles_[code];
        for (const EasyTileConstructor construct : constructors)
            if (construct(tile, code) == EFI_SUCCESS && tile)
                break;
        if (!tile)
            continue;
        const TileRect rect = page->layout_->tiles[code];
        tile->layout = page->layout_;
        tile->SetDimensions(rect.width, rect.height);
        tile->SetPosition(rect.x, rect.y);
    }
    for (const HotkeyRow& row : EasyHotkeyTable) {
        auto hotkey = TryMake<HotkeyObject>();
        if (!hotkey)
            continue;  // That key goes without its action; the others work.
        (*hotkey)->Initialize(row);
        (*hotkey)->SetCallback([handler = row.handler](HotkeyObject& key) {
            if (ApplicationObject* application = Application())
                handler(*application, key);
        });
        page->hotkeys_.push_back(*std::move(hotkey));
    }
    return page;
}

EasyModePage::~EasyModePage()
{
    if (activePage == this)
        activePage = nullptr;
    for (auto& tile : tiles_)
        tile.reset();
    if (backgroundSwapped_) {
        if (GraphicsContext* graphics = Graphics(); graphics && graphics->backgroundLayer) {
            if (IsScreenBackground(graphics->backgroundLayer) && swapped_.Empty()) {
                PaintBackgroundAgain();
            } else {
                std::swap(graphics->backgroundLayer->OwnPixels(), swapped_);
                graphics->backgroundLayer->dirty = true;
            }
        }
    }
}

EFI_STATUS EasyModePage::Initialize(const SetupControlRecord* record)
{
    const EFI_STATUS background = ComposeBackground();
    tipPointer_ = LoadImageByGuid(layout_->tipPointer).value_or(LoadedImage{});
    for (auto& tile : tiles_)
        if (tile)
            static_cast<void>(tile->Initialize(record));
    slowCountdown_ = SlowTickCount;
    cpuOcOffered_ = ReadEzConfigFlag();
    const auto& map = cpuOcOffered_ ? FocusMapWithCpuOc : FocusMapWithoutCpuOc;
    for (u32 tile = 0; tile < TileCount; ++tile) {
        focusRows_[tile] = nullptr;
        for (const EasyFocusRow& row : map) {
            if (row.self == tile) {
                focusRows_[tile] = &row;
                break;
            }
        }
    }
    return background;
}

EFI_STATUS EasyModePage::ComposeBackground()
{
    GraphicsContext* graphics = Graphics();
    if (!graphics || !graphics->backgroundLayer)
        return EFI_NOT_READY;
    if (backgroundSwapped_) {
        graphics->backgroundLayer->dirty = true;
        return EFI_SUCCESS;
    }
    LoadedImage page = TRY(LoadImageByGuid(layout_->background));
    const bool withBand = !IsXmpAvailable();
    for (usize i = 0; i < layout_->overlays.size(); ++i) {
        if (i == 2 && !withBand)
            break;
        const Result<LoadedImage> overlay = LoadImageByGuid(layout_->overlays[i]);
        if (overlay)
            PaintOver(page.pixels, *overlay, layout_->overlayPositions[i]);
    }
    // The background layer shows the page's background while the page runs, and gets its own back at the end: the
    // screen's own background is painted again from the theme then, rather than kept behind the page.
    swapped_ = std::move(page.pixels);
    std::swap(graphics->backgroundLayer->OwnPixels(), swapped_);
    if (IsScreenBackground(graphics->backgroundLayer))
        swapped_ = {};
    backgroundSwapped_ = true;
    graphics->backgroundLayer->dirty = true;
    return EFI_SUCCESS;
}

EasyTile* EasyModePage::PopupTile() const
{
    for (const auto& tile : tiles_)
        if (tile && tile->Expanded())
            return tile.get();
    return nullptr;
}

EFI_STATUS EasyModePage::Draw()
{
    if (tipShown_) {
        // Puts back what the tip covered.
        static_cast<void>(ComposeBackground());
        tipShown_ = false;
    }
    const SetupReadScope sharedRead;
    if (EasyTile* popup = PopupTile()) {
        static_cast<void>(popup->Draw());
        return EFI_SUCCESS;
    }
    for (const auto& tile : tiles_) {
        if (!tile || !Takes(*tile))
            continue;
        static_cast<void>(tile->Draw());
        if (tile->focus && tile->HasTip())
            tipShown_ = ShowTip(*tile) || tipShown_;
    }
    return EFI_UNSUPPORTED;
}

bool EasyModePage::ShowTip(const EasyTile& tile)
{
    std::unique_ptr<Layer> layer;
    if (Failed(CreateLayer(layer)))
        return false;
    Result<PixelImage> pixels = PixelImage::Allocate(tile.tipBubble.Width(), tile.tipBubble.Height(), 0);
    if (!pixels)
        return false;
    tile.DrawTileTip(pixels->View());
    layer->SetPixels(*std::move(pixels));
    layer->x = tile.tipX;
    layer->y = tile.tipY;
    layer->composition.perPixelAlpha = true;
    layer->composition.keyEnabled = false;
    // Shown for one flush: the next draw puts the background back under it first.
    layer->callback = LayerCallback::FreeLayerAfterBlit;
    QueueLayer(std::move(layer));
    return true;
}

bool EasyModePage::Takes(const EasyTile& tile) const
{
    // The CPU EZ OC tile takes part only on a board that offers the feature: elsewhere it is neither drawn,
    // focused nor hit.
    return cpuOcOffered_ || &tile != tiles_[usize(TileCode::CpuOc)].get();
}

bool EasyModePage::FocusEasyTile(u32 index)
{
    if (index >= TileCount || !tiles_[index] || !Takes(*tiles_[index]))
        return false;
    if (tiles_[index]->SetFocus(true) != EFI_SUCCESS)
        return false;
    for (u32 other = 0; other < TileCount; ++other)
        if (other != index && tiles_[other])
            static_cast<void>(tiles_[other]->SetFocus(false));
    focused_ = index;
    return true;
}

EFI_STATUS EasyModePage::HandleAction(ActionObject& action)
{
    if (std::ranges::none_of(tiles_, [](const auto& tile) { return tile != nullptr; }))
        return EFI_UNSUPPORTED;
    // A tile that shows a popup takes every action, and nothing else sees it.
    if (EasyTile* popup = PopupTile())
        return popup->HandleAction(action);

    EFI_STATUS status = EFI_UNSUPPORTED;
    if (action.IsPointer()) {
        const ActionCode code = MapPointerToAction(action.pointer);
        bool hit = false;
        for (u32 index = 0; index < TileCount; ++index) {
            EasyTile* tile = tiles_[index].get();
            if (!tile || !tile->Contains(action.pointer.x, action.pointer.y) || !FocusEasyTile(index))
                continue;
            hit = true;
            status = tile->HandleAction(action);
            // The tile's action may have ended easy mode or opened a popup: the page is looked at again next turn.
            if (PopupTile())
                break;
        }
        if (!hit) {
            for (const auto& tile : tiles_)
                if (tile && tile->focus)
                    static_cast<void>(tile->SetFocus(false));
            status = EFI_SUCCESS;
        }
        if (code == ActionCode::Escape)
            status = EFI_SUCCESS;
        if (status == EFI_SUCCESS)
            return status;
    } else if (action.IsKey()) {
        status = HandleKey(action);
        if (status == EFI_SUCCESS)
            return status;
    }
    for (const auto& hotkey : hotkeys_)
        if (hotkey->HandleAction(action) == EFI_SUCCESS)
            return EFI_SUCCESS;
    if (action.IsTicks())
        return HandleTicks();
    return status;
}

EFI_STATUS EasyModePage::HandleKey(ActionObject& action)
{
    EFI_STATUS status = EFI_UNSUPPORTED;
    bool seen = false;
    if (focused_ != NoTile && FocusEasyTile(focused_)) {
        seen = true;
        status = tiles_[focused_]->HandleAction(action);
        if (status == EFI_SUCCESS)
            return status;
    }
    const EasyFocusRow* row = focused_ < TileCount ? focusRows_[focused_] : nullptr;
    u32 next = NoTile;
    switch (MapKeyToAction(action.key)) {
    case ActionCode::Left:
        next = row ? row->left : NoTile;
        break;
    case ActionCode::Right:
        next = row ? row->right : NoTile;
        break;
    case ActionCode::Up:
        next = row ? row->up : NoTile;
        break;
    case ActionCode::Down:
        next = row ? row->down : NoTile;
        break;
    case ActionCode::Tab:
        next = row ? row->next : NoTile;
        break;
    default:
        return seen ? status : EFI_UNSUPPORTED;
    }
    if (next != NoTile && FocusEasyTile(next))
        return EFI_SUCCESS;
    return EFI_SUCCESS;
}

EFI_STATUS EasyModePage::HandleTicks()
{
    EFI_STATUS status = EFI_UNSUPPORTED;
    const bool slow = --slowCountdown_ == 0;
    if (slow)
        slowCountdown_ = SlowTickCount;
    for (const auto& tile : tiles_) {
        if (!tile || !Takes(*tile))
            continue;
        EFI_STATUS hook = EFI_UNSUPPORTED;
        if (slow && tile->slowHook)
            hook = tile->slowHook();
        else if (tile->tickHook)
            hook = tile->tickHook();
        if (hook == EFI_SUCCESS)
            status = EFI_SUCCESS;
    }
    return status;
}

EFI_STATUS EasyModePage::SetFocus(bool on)
{
    return StoreFocus(on);
}

EFI_STATUS EasyModePage::SetPosition(u16, u16)
{
    for (u32 code = 0; code < TileCount; ++code)
        if (tiles_[code])
            tiles_[code]->SetPosition(layout_->tiles[code].x, layout_->tiles[code].y);
    return EFI_SUCCESS;
}

EFI_STATUS EasyModePage::SetDimensions(u16, u16)
{
    for (u32 code = 0; code < TileCount; ++code)
        if (tiles_[code])
            tiles_[code]->SetDimensions(layout_->tiles[code].width, layout_->tiles[code].height);
    return EFI_SUCCESS;
}

void EasyModePage::Refresh()
{
    for (const auto& tile : tiles_) {
        if (!tile)
            continue;
        // The language may have changed with many settings at once.
        if (tile->HasTip())
            tile->RefreshTileTip();
        if (tile->refreshHook)
            tile->refreshHook();
    }
    static_cast<void>(Draw());
    FlushLayers();
}

EasyModePage* EasyPage()
{
    return activePage;
}

void ForgetEasyModePage()
{
    ForgetLeftByEarlierLoad(activePage);
}

void RefreshEasyPage()
{
    if (activePage)
        activePage->Refresh();
}

void RunEasyModePage(ApplicationObject& application)
{
    EasyModeState* state = EasyMode();
    if (Result<std::unique_ptr<EasyModePage>> page = EasyModePage::Create(); page && state) {
        // The page covers the advanced pages' frames, which take their snapshots again when they are drawn next.
        ReleaseFrameSnapshots();
        activePage = page->get();
        static_cast<void>(activePage->Initialize(nullptr));
        if (auto action = ActionObject::Create(Milliseconds(50))) {
            EFI_STATUS status = EFI_SUCCESS;
            while (state->on && !application.quit) {
                (*action)->ClearAction();
                if (status == EFI_SUCCESS) {
                    static_cast<void>(activePage->Draw());
                    FlushLayers();
                }
                // A turn without an action draws nothing: only what something handled changes the page.
                status = EFI_NOT_READY;
                if (Succeeded((*action)->GetAction()))
                    status = activePage->HandleAction(**action);
            }
        }
        page->reset();
    }
    if (state)
        state->on = false;
    static_cast<void>(ShowBackgroundLayer());
    application.repaintScreen = true;
    application.rebuildPage = true;
}

void EasySaveAndExitKey(ApplicationObject& application, HotkeyObject&)
{
    application.quit = SaveChangesAndExit();
    if (application.quit)
        if (EasyModeState* state = EasyMode())
            state->on = false;
    RefreshEasyPage();
}

void EasyDiscardKey(ApplicationObject&, HotkeyObject&)
{
    DiscardChanges(true);
    RefreshEasyPage();
}

void EasyLoadDefaultsKey(ApplicationObject&, HotkeyObject&)
{
    const MessageBoxTemplate box{Str::LoadDefaultsTitle, OwnPackage(), Str::LoadDefaultsQuestion};
    CallHook(HookLoadDefaults, DefaultLoadDefaults, VariableCache().StandardDefaults(), box);
    RefreshEasyPage();
}

void EasyHelpKey(ApplicationObject&, HotkeyObject&)
{
    // The keys in one column and what they do in another, as in the advanced pages' help.
    ShowMessageBoxFromTemplate({Str::EasyHelpTitle, OwnPackage(), Str::EasyHelpText}, HelpBoxType, true);
}

void EasyEscapeKey(ApplicationObject& application, HotkeyObject& hotkey)
{
    HandleEscapeKey(application, hotkey);
}

void LoadDefaultsTileAction()
{
    if (ApplicationObject* application = Application()) {
        HotkeyObject none;
        EasyLoadDefaultsKey(*application, none);
    }
}

void SaveAndExitTileAction()
{
    if (ApplicationObject* application = Application()) {
        HotkeyObject none;
        EasySaveAndExitKey(*application, none);
    }
}
