// The style bits of the boxes that the drawing helpers paint: which outline, whether a second one lies inside it,
// and how the inside is filled.
#pragma once

#include "Flags.h"
#include "render/Pixels.h"

enum class BoxStyle : u32 {
    None = 0,
    WholeRect = 0x0020,  // A gradient covers the whole rectangle, not only the inside of the outline.
    Outline = 0x0100,
    RoundedOutline = 0x0200,
    TopRoundedOutline = 0x0400,
    BottomRoundedOutline = 0x0800,
    Solid = 0x1000,         // Every pixel in the outline colour, and nothing else.
    InnerOutline = 0x2000,  // The outline again one pixel inside, in the inner outline colour.
    Fill = 0x4000,
    GradientDown = 0x8000,
    GradientUp = 0x10000,
    HorizontalGradient = 0x20000,  // The colour changes along x...
    VerticalGradient = 0x40000,    // ... or along y.
    AnyOutline = Outline | RoundedOutline | TopRoundedOutline | BottomRoundedOutline,
};
FLAG_ENUM(BoxStyle);

// The first of the outline shapes that the style names, around `rect`; nothing when it names none.
void DrawBoxOutline(Surface surface, const Rect& rect, i32 radius, BoxStyle style, u32 colour);
