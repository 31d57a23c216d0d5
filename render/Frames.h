// The composite drawings from which windows, skinned buttons and the board tools' panels are made: boxes with an
// outline and a colour gradient, two-band button faces, the outline and soft shadow of a popup window, the close
// button of the tool windows, bevelled panels and chart grids. All draw into pixel buffers; none touches the screen.
#pragma once

#include <span>

#include "render/BoxStyle.h"

struct GradientBox {
    i32 x = 0;  // The box spans rows 0 to height - 1 of the image, from this column.
    i32 width = 0;
    i32 height = 0;
    // Where a horizontal or a vertical gradient starts and ends; 0, or outside the filled span, means its edge.
    i32 fromX = 0;
    i32 toX = 0;
    i32 fromY = 0;
    i32 toY = 0;
    BoxStyle style = BoxStyle::None;
    u32 outline = 0;
    u32 innerOutline = 0;
    u32 startColour = 0;
    u32 endColour = 0;
};

// Draws the box into `image`: an empty image becomes a transparent one of imageWidth x imageHeight, and an existing
// one is first cleared to 0xFE in every byte. The solid style fills every row with the outline colour; otherwise the
// outlines are drawn, and then the fill or one gradient. EFI_OUT_OF_RESOURCES when the image cannot be allocated.
EFI_STATUS DrawGradientBox(const GradientBox& box, PixelImage& image, i32 imageWidth, i32 imageHeight);

// The colours of one channel stepping evenly from `start` towards `end` over the pixels of `ramp`: each level held
// for an equal run where there are more pixels than levels, levels skipped evenly where there are fewer.
void FillGradientRamp(u32 start, u32 end, std::span<u32> ramp);

struct TwoBandColours {
    u32 outline = 0;
    u32 innerOutline = 0;
    u32 topStart = 0;
    u32 topEnd = 0;
    u32 bottomStart = 0;
    u32 bottomEnd = 0;
};
// A button face of width x height in `image`: a vertical gradient in each half, and the outline of `style` with
// rounded corners of 3 pixels over the whole image. Nothing when the image is smaller than the face.
EFI_STATUS DrawTwoBandButtonImage(Surface image, i32 width, i32 height, BoxStyle style, const TwoBandColours& colours);

// A popup window's image keeps margins of 9 pixels left and top and 14 right and bottom for its shadow: the outline
// is the black border of the body, with cut corners, and the shadow a soft black that fades outwards over the
// margins.
inline constexpr i32 WindowMarginLeft = 9;
inline constexpr i32 WindowMarginTop = 9;
inline constexpr i32 WindowMarginRight = 14;
inline constexpr i32 WindowMarginBottom = 14;
void DrawWindowOutline(Surface image);
void DrawWindowShadow(Surface image);

enum class FrameFlags : u32 {
    None = 0,
    Chamfered = 0x02,  // Corners cut by the radius, which also sets the X in.
    DropShadow = 0x08,
    InnerGlow = 0x10,
};
FLAG_ENUM(FrameFlags);

struct FrameColours {
    u32 mark = 0;
    u32 frame = 0;
    u32 shadow = 0;
    u32 glow = 0;
};
// The close button of the tool windows in the rectangle of `buffer`: a frame 3 pixels in, an optional glow inside it
// and shadow outside it, and an anti-aliased X.
void DrawShadowedFrame(Surface buffer, const Rect& rect, i32 radius, FrameFlags flags, const FrameColours& colours);

enum class PanelFlags : u32 {
    None = 0,
    Fill = 0x04,
    Bevel = 0x08,  // A highlighted and shaded inner edge, and a drop shadow outside the outline.
    InnerGlow = 0x10,
};
FLAG_ENUM(PanelFlags);

struct PanelStyle {
    PanelFlags flags = PanelFlags::None;
    // Alpha steps, each list ended by 0: the bevel from the outline inwards (the first step is the highlight's), the
    // drop shadow outwards, the glow inwards.
    const u16* innerSteps = nullptr;
    const u16* shadowSteps = nullptr;
    const u16* glowSteps = nullptr;
    u32 outline = 0;
    u32 highlight = 0;
    u32 fill = 0;
    u32 shade = 0;
    u32 glow = 0;
};
// A board tool's panel in `rect`: its outline lies as far inside as the drop shadow has steps. EFI_OUT_OF_RESOURCES,
// and nothing drawn, when the rectangle cannot hold the shadow on both sides and two pixels of panel.
EFI_STATUS DrawBeveledPanel(Surface buffer, const Rect& rect, const PanelStyle& style);

struct ChartGrid {
    i32 rowPitch = 0;
    i32 columnPitch = 0;
    i32 rows = 0;
    i32 columns = 0;
    u32 rowColour = 0;
    u32 columnColour = 0;
};
// The grid of a board tool's chart, from column x of `buffer` over width x height: a line below every row pitch and
// right of every column pitch. EFI_OUT_OF_RESOURCES, and nothing drawn, when the lines do not fit.
EFI_STATUS DrawChartGrid(Surface buffer, i32 x, i32 width, i32 height, const ChartGrid& grid);
