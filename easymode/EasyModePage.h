// The easy-mode page: the whole setup screen while easy mode is on. One background and fifteen tiles, built from
// the constructors of EasyTileConstructorList, placed by the layout of the resolution, focused along a fixed map,
// fed with actions and timer ticks; it draws the tip of the focused tile and answers six function keys of its own.
// The setup loop creates and runs it while easy mode is on; it is never part of a frame or a page of the engine.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "easymode/EasyTile.h"
#include "render/Pixels.h"
#include "ui/HotkeyObject.h"

class ApplicationObject;

// One row of a focus map: where each key leads from the tile `self`.
struct EasyFocusRow {
    u32 self;
    u32 up;
    u32 down;
    u32 left;
    u32 right;
    u32 next;  // Tab.
};

class EasyModePage : public ControlBase {
public:
    // Builds every tile of the list, for the layout of the open screen. EFI_OUT_OF_RESOURCES when the page cannot be
    // had; a code that no constructor takes leaves its tile missing, and the page works without it.
    static Result<std::unique_ptr<EasyModePage>> Create();
    EasyModePage() = default;
    // Puts the background layer's own pixels back.
    ~EasyModePage() override;

    // Composes the background (its status is the result), loads the tip pointer, initialises every tile and the
    // function keys, and picks the focus map.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    // EFI_SUCCESS when only a tile with an open popup was drawn, EFI_UNSUPPORTED otherwise.
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    // Stores the flag and always succeeds.
    EFI_STATUS SetFocus(bool on) override;
    // Put every tile back at its layout place and size; the arguments are ignored.
    EFI_STATUS SetPosition(u16 newX, u16 newY) override;
    EFI_STATUS SetDimensions(u16 newWidth, u16 newHeight) override;

    // FALSE when there is no such tile or it refuses the focus; otherwise every other tile loses it.
    bool FocusEasyTile(u32 index);

    EasyTile* Tile(TileCode code) const { return tiles_[static_cast<usize>(code)].get(); }
    std::span<const std::unique_ptr<EasyTile>> Tiles() const { return tiles_; }
    u32 FocusedTile() const { return focused_; }
    const EasyPageLayout& Layout() const { return *layout_; }
    const LoadedImage& TipPointer() const { return tipPointer_; }
    // Calls every tile's refresh hook, then draws and flushes.
    void Refresh();

private:
    EFI_STATUS ComposeBackground();
    EFI_STATUS HandleKey(ActionObject& action);
    EFI_STATUS HandleTicks();
    EFI_STATUS OfferToHotkeys(ActionObject& action);
    EasyTile* PopupTile() const;
    // Whether the tile takes part: the CPU EZ OC tile only where the board offers the feature.
    bool Takes(const EasyTile& tile) const;
    // The tip of the focused tile as a layer for one flush; false when it cannot be had.
    bool ShowTip(const EasyTile& tile);

    std::array<std::unique_ptr<EasyTile>, TileCount> tiles_;
    u32 focused_ = 0;
    bool tipShown_ = false;
    const EasyPageLayout* layout_ = nullptr;
    // While the page's background is swapped into the background layer: the layer's own pixels, unless they are the
    // screen's background, which is painted again from the theme when the page ends.
    PixelImage swapped_;
    bool backgroundSwapped_ = false;
    std::vector<std::unique_ptr<HotkeyObject>> hotkeys_;
    u8 slowCountdown_ = 0;
    bool cpuOcOffered_ = false;
    LoadedImage tipPointer_;
    std::array<const EasyFocusRow*, TileCount> focusRows_{};
};

// The page while the setup loop runs it, or null.
EasyModePage* EasyPage();
// At a new load of the image: a page that an earlier load left running is dropped with that load's memory.
void ForgetEasyModePage();

// Runs every tile's refresh hook and redraws the page, when there is one; after anything that changed many settings
// at once (defaults, discard, a tool, a popup).
void RefreshEasyPage();

// The tiles' constructors, in the order in which the page tries them.
std::span<const EasyTileConstructor> EasyTileConstructorList();

// The page's function keys; each is called as (setup's application, its hotkey).
void EasySaveAndExitKey(ApplicationObject& application, HotkeyObject& hotkey);
void EasyDiscardKey(ApplicationObject& application, HotkeyObject& hotkey);
void EasyLoadDefaultsKey(ApplicationObject& application, HotkeyObject& hotkey);
void EasyHelpKey(ApplicationObject& application, HotkeyObject& hotkey);
void EasyEscapeKey(ApplicationObject& application, HotkeyObject& hotkey);
// What the load-default and save-and-exit tiles do: the same as F9 and F10.
void LoadDefaultsTileAction();
void SaveAndExitTileAction();
