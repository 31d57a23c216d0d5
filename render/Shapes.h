// One-pixel drawing on pixel surfaces: runs, lines, outlines with square, rounded or cut corners, arcs, a cross,
// triangles and fills bounded by an outline colour. Colours are 0x00RRGGBB; a shape writes red, green and blue and
// leaves each pixel's alpha byte, unless it says otherwise. Coordinates are signed and every shape is clipped to the
// surface, so that a shape that reaches past an edge draws the part inside it.
#pragma once

#include "Flags.h"
#include "render/Pixels.h"

// The corners of a rectangle, or the quarters of a circle.
enum class Quadrants : u8 {
    None = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomLeft = 4,
    BottomRight = 8,
    All = 15,
};
FLAG_ENUM(Quadrants);

// Pixels (x, y) to (x + length - 1, y), or down from (x, y); nothing for a length of 0 or less.
void DrawHLine(Surface surface, i32 x, i32 y, i32 length, u32 colour);
void DrawVLine(Surface surface, i32 x, i32 y, i32 length, u32 colour);

// The whole surface in one colour.
void FillRect(Surface surface, u32 colour);
// The outline of the rectangle.
void DrawRect(Surface surface, const Rect& rect, u32 colour);
// An outline whose corners are quarter circles of `radius`; radius 0 gives the square outline.
void DrawRoundedRect(Surface surface, const Rect& rect, i32 radius, u32 colour);
// Rounded at the top only, or at the bottom only.
void DrawTopRoundedRect(Surface surface, const Rect& rect, i32 radius, u32 colour);
void DrawBottomRoundedRect(Surface surface, const Rect& rect, i32 radius, u32 colour);
// An outline whose corners are cut by diagonals of `size` pixels.
void DrawChamferRect(Surface surface, const Rect& rect, i32 size, u32 colour);

// Quarter circles of `radius` around (cx, cy), by the midpoint method; nothing for a negative radius.
void DrawArc(Surface surface, i32 cx, i32 cy, i32 radius, Quadrants quadrants, u32 colour);
// The diagonal that cuts a corner of n pixels whose corner point is (x, y), going into the rectangle from there.
void DrawChamferCorner(Surface surface, i32 x, i32 y, i32 n, Quadrants quadrant, u32 colour);

// A straight line with both end points.
void DrawLine(Surface surface, i32 x0, i32 y0, i32 x1, i32 y1, u32 colour);
// An anti-aliased line: the pixels on either side of its course share the colour.
void DrawAALine(Surface surface, i32 x0, i32 y0, i32 x1, i32 y1, u32 colour);
// A three-pixel-thick X from corner to corner of the surface.
void DrawCrossMark(Surface surface, u32 colour);
void DrawTriangle(Surface surface, i32 x0, i32 y0, i32 x1, i32 y1, i32 x2, i32 y2, u32 colour);
// A row of the colour whose alpha bytes alternate every four pixels, 220 first and then 128: a dashed line for a
// layer with per-pixel alpha.
void FillDashedRow(std::span<u32> row, u32 colour);

// Fills the 4-connected region of (x, y) up to pixels of the boundary or the fill colour.
void FloodFill(Surface surface, i32 x, i32 y, u32 fillColour, u32 boundaryColour);
void FloodFillFromCentre(Surface surface, u32 fillColour, u32 boundaryColour);
// Fills the inside of a convex outline in the rectangle, row by row out from its centre.
void FillToBoundary(Surface surface, const Rect& rect, u32 fillColour, u32 boundaryColour);

enum class GradientDirection : u8 {
    Downwards = 1,
    Upwards = 2,
};
// FillToBoundary of the whole surface with a colour that grows by `step` per channel from row to row, while the
// channel stays below 256.
void FillGradientToBoundary(Surface surface, u32 startColour, u32 step, u32 boundaryColour,
                            GradientDirection direction);
