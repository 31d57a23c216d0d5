// The base of every tile of the easy page: a control that the page builds by its code, sizes and places by the
// layout, focuses, feeds with actions and timer ticks, and asks to redraw. Most tiles draw on a translucent panel
// with a title (EasyPanelTile); the button tiles show a label bubble, the tip, under themselves while they have the
// focus.
//
// The contract with the page:
// 1. A constructor of the page's list builds a tile only for its own code (see ConstructTile).
// 2. The page stores the layout in `layout`, then calls SetDimensions and SetPosition with the tile's rectangle.
// 3. Initialize first runs EasyTile::Initialize, then builds the content, sets the hooks (the refresh hook is as a
//    rule InvalidateTilePanel) and, for a button tile, its tip (BuildTileTip).
// 4. Draw at every page draw; a tile repaints only what changed.
// 5. HandleAction: EFI_SUCCESS when handled, and the page redraws; anything else lets the page move the focus or
//    offer the action to its function keys.
// 6. SetFocus must answer EFI_SUCCESS: the page takes anything else as a refusal of the focus.
// 7. A tile that opens a popup sets `classFlag` to ControlExpanded while it is open: the page then draws and feeds
//    that tile alone. It clears the mark however the popup ends.
#pragma once

#include <functional>
#include <memory>

#include "core/support/HiiStrings.h"
#include "easymode/EasyPageLayout.h"
#include "render/Layer.h"
#include "ui/ControlBase.h"
#include "ui/widgets/SkinnedButton.h"

// The translucent panel that most tiles draw on. It blends its skin over the page's background under it (not over
// whatever the display showed when it was first drawn), and lets its tile paint over each repaint.
class TilePanel : public SkinnedButton {
public:
    EFI_STATUS Draw() override;

    // After every repaint, into the panel's pixels: the tile's icons, lines and texts, which then stay until the
    // next repaint.
    std::function<void(Surface pixels)> paintOver;
    // Loaded again at every repaint, so that a language chosen on the page shows at its next refresh.
    StringId title = NoString;

protected:
    void PaintUnderneath(Surface pixels) const override;
    // The page puts its background back as a whole: the panel keeps no copy of the screen to put back.
    bool KeepsScreenUnder() const override { return false; }
};

class EasyTile : public ControlBase {
public:
    EasyTile() = default;
    ~EasyTile() override;

    // ControlBase's, which takes no record; the tip starts empty.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;

    // The panel's drawn flag is cleared, so that the next Draw paints it anew; EFI_UNSUPPORTED without a panel.
    EFI_STATUS InvalidateTilePanel();
    // The icon in the panel's corner: read once, and painted at every repaint of the panel. A picture that cannot
    // be read leaves the corner empty.
    void LoadPanelIcon(const Guid& file);
    void DrawPanelIcon(Surface pixels, i32 atX, i32 atY) const;

    // The tile's rectangle on the screen.
    TileRect Rectangle() const { return {x, y, width, height}; }

    // The tip bubble: a pointer strip with the page's pointer image over a rounded label, placed under the tile (or
    // above it at the bottom of the screen). NoString leaves the tile without a tip.
    void BuildTileTip(StringId text);
    // The tip built again in the current language.
    void RefreshTileTip() { BuildTileTip(tipId_); }
    bool HasTip() const { return !tipBubble.Empty(); }
    Rect TipRect() const { return {tipX, tipY, tipBubble.Width(), tipBubble.Height()}; }
    // Paints the tip into the pixels of the layer that shows it, which hold what the screen shows under it.
    void DrawTileTip(Surface pixels) const;

    // Null in tiles without a panel.
    std::unique_ptr<TilePanel> panel;
    LoadedImage panelIcon;
    // Stored by the page before the tile is sized and placed.
    const EasyPageLayout* layout = nullptr;

    // About once a second instead of the tick hook; EFI_SUCCESS makes the page redraw.
    std::function<EFI_STATUS()> slowHook;
    // At every other tick action; EFI_SUCCESS makes the page redraw.
    std::function<EFI_STATUS()> tickHook;
    // Before the page redraws after many settings changed at once (defaults, discard, a tool, a popup).
    std::function<void()> refreshHook;

    // The tip's text, wrapped into lines when it is wider than the layout allows.
    String tipText;
    i32 tipX = 0;
    i32 tipY = 0;
    PixelImage tipBubble;     // Has alpha.
    PixelImage tipTextImage;  // The text over transparent black, the bubble's size; has alpha.

private:
    StringId tipId_ = NoString;
};

// What SetupTilePanel makes of a tile's panel.
struct TilePanelLook {
    SkinStyle style = SkinStyle::None;  // Translucent is added.
    SkinTextAlign alignment = SkinTextAlign::None;
    StringId title = NoString;  // Of the own package; NoString: no title.
    ScreenPoint titlePosition;
    FontSize titleFont;
    u32 accent = 0xFF781E;  // The title's colour, in every state.
};

// The panel that most tiles draw on: translucent at 178/255 over the background, the tiles' colours with an orange
// accent, the size and place of `rect`. Creates the panel when there is none.
EFI_STATUS SetupTilePanel(std::unique_ptr<TilePanel>& panel, const TileRect& rect, const TilePanelLook& look);
// The tiles' panel colours with another accent.
SkinColourSet TilePanelColours(u32 accent);

// A tile that draws on its panel: actions go to the panel, and the focus lights the panel.
class EasyPanelTile : public EasyTile {
public:
    // The panel's HandleAction; EFI_UNSUPPORTED without a panel.
    EFI_STATUS HandleAction(ActionObject& action) override;
    // The tile's focus, then the panel's; losing it also clears the pointer's highlight.
    EFI_STATUS SetFocus(bool on) override;
};

// A constructor of the page's list: builds the tile into `tile` only for its own code, and answers
// EFI_OUT_OF_RESOURCES for every other, so that the page tries the next one.
using EasyTileConstructor = EFI_STATUS (*)(std::unique_ptr<EasyTile>& tile, u16 code);

template <typename Tile, TileCode Code>
EFI_STATUS ConstructTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    if (code != static_cast<u16>(Code))
        return EFI_OUT_OF_RESOURCES;
    auto made = TryMake<Tile>();
    if (!made)
        return made.error();
    tile = *std::move(made);
    return EFI_SUCCESS;
}
