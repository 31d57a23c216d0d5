#include "easymode/EasyPageLayout.h"

#include "easymode/BoardSettings.h"
#include "render/GraphicsContext.h"
#include "render/layout/ThemeImages.h"

namespace {

using enum TileCode;

constexpr EasyPageLayout Stored1024{
    .screenWidth = 1024,
    .screenHeight = 768,
    .size = EasyLayoutSize::Small,
    .tiles = {{
        {12, 40, 488, 147},    // System information.
        {506, 40, 234, 147},   // Date and clock.
        {740, 40, 272, 147},   // Hardware monitor.
        {12, 193, 488, 180},   // DRAM information.
        {506, 193, 234, 150},  // CPU EZ OC.
        {746, 193, 266, 407},  // Boot priority.
        {12, 377, 488, 311},   // Storage.
        {506, 349, 234, 407},  // Fans.
        {746, 606, 266, 150},  // Tools.
        {524, 6, 36, 32},      // F1.
        {570, 6, 36, 32},      // F9.
        {616, 6, 36, 32},      // F10.
        {662, 6, 36, 32},      // F7.
        {708, 7, 150, 30},     // Language.
        {868, 7, 150, 30},     // Advanced mode.
    }},
    .origin = {0, 0},
    .background = Theme1024::EasyBackground,
    .tipPointer = Theme1024::EasyTipPointer,
    .overlays = {Theme1024::EasyLogo, Theme1024::EasyCaption, Theme1024::EasyFooterBand},
    .overlayPositions = {{{21, 15}, {129, 15}, {12, 711}}},
    .switchImage = Theme1024::EasySwitch,
    .switchImageFocused = Theme1024::EasySwitchFocused,
    .switchPosition = {871, 114},  // Beside "My Favorite", clear of the tab bar.
    .switchTextBox = {34, 6, 94, 24},
    .switchFont = {14, 14},
    .tipFont = {12, 12},
    .tipMaxTextWidth = 400,
    .tipColour = 0xFF585449,
    .toolsIconRowOffset = 55,
    .toolsMaxVisibleIcons = 2,
    .toolsGridLabelFont = {16, 16},
    .toolsGridBackdropTranslucency = 5,
};

constexpr EasyPageLayout Stored1920{
    .screenWidth = 1920,
    .screenHeight = 1080,
    .size = EasyLayoutSize::Wide,
    .tiles = {{
        {22, 57, 884, 208},
        {915, 56, 450, 208},
        {1365, 56, 533, 208},
        {22, 273, 884, 230},
        {915, 273, 444, 202},
        {1368, 273, 530, 581},
        {22, 510, 884, 429},
        {915, 484, 444, 581},
        {1368, 863, 530, 202},
        {1040, 5, 52, 46},
        {1110, 5, 52, 46},
        {1180, 5, 52, 46},
        {1250, 5, 52, 46},
        {1320, 6, 270, 44},
        {1608, 6, 270, 44},
    }},
    .origin = {0, 0},
    .background = Theme1920::EasyBackground,
    .tipPointer = Theme1920::EasyTipPointer,
    .overlays = {Theme1920::EasyLogo, Theme1920::EasyCaption, Theme1920::EasyFooterBand},
    .overlayPositions = {{{42, 20}, {183, 20}, {19, 996}}},
    .switchImage = Theme1920::EasySwitch,
    .switchImageFocused = Theme1920::EasySwitchFocused,
    .switchPosition = {1635, 142},
    .switchTextBox = {41, 9, 180, 27},
    .switchFont = {22, 22},
    .tipFont = {20, 20},
    .tipMaxTextWidth = 400,
    .tipColour = 0xFF585449,
    .toolsIconRowOffset = 70,
    .toolsMaxVisibleIcons = 2,
    .toolsGridLabelFont = {32, 32},
    .toolsGridBackdropTranslucency = 5,
};

// The places that the tiles take on a board that does not offer the CPU EZ OC tile, and on one whose memory has
// XMP profiles; { small, wide }.
struct Move {
    TileCode tile;
    std::array<TileRect, 2> rect;
};
constexpr std::array WithoutCpuOc{
    // The fan tile takes the upper place of the column, the boot priority grows down, the tools go under the fans.
    Move{Fan, {{{506, 193, 234, 407}, {915, 273, 444, 581}}}},
    Move{BootPriority, {{{746, 193, 266, 563}, {1368, 273, 530, 790}}}},
    Move{Tools, {{{506, 606, 234, 150}, {915, 863, 444, 202}}}},
};
constexpr std::array WithXmp{
    // The memory tile grows for its profile switch, and the storage tile moves down.
    Move{DramInfo, {{{12, 193, 488, 250}, {22, 273, 884, 356}}}},
    Move{Storage, {{{12, 447, 488, 311}, {22, 636, 884, 429}}}},
};

constinit EasyPageLayout layout1024 = Stored1024;
constinit EasyPageLayout layout1920 = Stored1920;

void Adjust(EasyPageLayout& layout, const EasyPageLayout& stored)
{
    if (layout.adjusted)
        return;
    layout.tiles[usize(Tools)] = stored.tiles[usize(Tools)];
    const auto apply = [&](const auto& moves) {
        for (const Move& move : moves)
            layout.tiles[usize(move.tile)] = layout.Pick(move.rect);
    };
    if (!ReadEzConfigFlag())
        apply(WithoutCpuOc);
    if (IsXmpAvailable())
        apply(WithXmp);
    layout.adjusted = true;
}

}  // namespace

EasyPageLayout& SelectEasyPageLayout(u32 screenWidth, u32 screenHeight)
{
    if (screenWidth == 1920 && (screenHeight == 1080 || screenHeight == 1200)) {
        Adjust(layout1920, Stored1920);
        return layout1920;
    }
    // Every other screen takes the small record, and its tiles follow the board's features there too: the stored
    // places would put the fan tile over the missing CPU EZ OC tile's room and the storage tile under the memory's.
    Adjust(layout1024, Stored1024);
    return layout1024;
}

EasyPageLayout& GetEasyPageLayout()
{
    const GraphicsContext* graphics = Graphics();
    if (!graphics)
        return layout1024;
    return SelectEasyPageLayout(static_cast<u32>(graphics->width), static_cast<u32>(graphics->height));
}

void ResetEasyPageLayouts()
{
    layout1024 = Stored1024;
    layout1920 = Stored1920;
}
