// Where everything of the easy mode stands: one record for the 1024 x 768 screen, which also serves every other
// resolution, and one for 1920 x 1080 and 1920 x 1200. The page, its tiles, the easy-mode switch of the advanced
// screens and the favourites take their places, sizes, fonts and images from the record of the open screen. A
// tile's own metrics live beside the tile, in a pair chosen by the record's Size().
#pragma once

#include <array>

#include "uefi/Types.h"

// The tiles of the easy page, by the code under which the page builds, places and focuses them.
enum class TileCode : u16 {
    SystemInfo = 0,
    Clock = 1,
    HwMonitor = 2,
    DramInfo = 3,
    CpuOc = 4,
    BootPriority = 5,
    Storage = 6,
    Fan = 7,
    Tools = 8,
    Help = 9,
    LoadDefault = 10,
    SaveExit = 11,
    Discard = 12,
    Language = 13,
    AdvancedMode = 14,
};
inline constexpr usize TileCount = 15;

struct TileRect {
    u16 x = 0;
    u16 y = 0;
    u16 width = 0;
    u16 height = 0;

    friend constexpr bool operator==(const TileRect&, const TileRect&) = default;
};

struct FontSize {
    u16 width = 0;
    u16 height = 0;
};

struct ScreenPoint {
    u16 x = 0;
    u16 y = 0;
};

// Which of the two records a screen has.
enum class EasyLayoutSize : u8 { Small = 0, Wide = 1 };

struct EasyPageLayout {
    u32 screenWidth = 0;
    u32 screenHeight = 0;
    EasyLayoutSize size = EasyLayoutSize::Small;
    // Set once the tile rectangles follow the board's features; the change lasts until the next reset.
    bool adjusted = false;
    std::array<TileRect, TileCount> tiles{};

    ScreenPoint origin;
    Guid background;
    Guid tipPointer;
    // The logo, its caption, and the band that only boards without extended memory profiles show.
    std::array<Guid, 3> overlays{};
    std::array<ScreenPoint, 3> overlayPositions{};

    // "Easy Mode(F6)" on the advanced screens.
    Guid switchImage;
    Guid switchImageFocused;
    ScreenPoint switchPosition;  // Its x is also where the favourites' buttons end.
    TileRect switchTextBox;
    FontSize switchFont;

    // The label bubble under a focused button tile.
    FontSize tipFont;
    u16 tipMaxTextWidth = 0;
    u32 tipColour = 0;

    // The tools panel and its grid.
    u16 toolsIconRowOffset = 0;
    u16 toolsMaxVisibleIcons = 0;
    FontSize toolsGridLabelFont;
    u16 toolsGridBackdropTranslucency = 0;  // Percent.

    TileRect Tile(TileCode code) const { return tiles[static_cast<usize>(code)]; }
    // The favourites' right edge.
    u16 FavoritesRightEdge() const { return switchPosition.x; }

    // A tile's own metrics from its pair, { small, wide }.
    template <typename Metrics>
    const Metrics& Pick(const std::array<Metrics, 2>& pair) const
    {
        return pair[static_cast<usize>(size)];
    }
};

// The record of the open screen, adjusted to the board's features the first time it is chosen; the 1024 x 768
// record for a resolution that has none of its own, adjusted the same, and unadjusted while no screen is open.
EasyPageLayout& GetEasyPageLayout();

// The record for a screen of that size, adjusted as the first choice of it would; GetEasyPageLayout asks it with
// the open screen's size.
EasyPageLayout& SelectEasyPageLayout(u32 screenWidth, u32 screenHeight);
// Puts both records back as stored: the tests start many screens in one process.
void ResetEasyPageLayouts();
