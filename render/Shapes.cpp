/*
 * Draws one-pixel lines, outlines, arcs and fills straight into a surface, each primitive clipping
 * itself. Straight runs are intersected with the bounds once and then painted without further
 * tests, while arcs, diagonals and sloped lines test each pixel through SetPixel or BlendPixel.
 * The rectangle shapes join four straight edges, shortened by insets, to corner pieces from
 * DrawArc or DrawChamferCorner. The fills read the surface as they go: pixels of the boundary
 * colour stop them, so the outline has to be drawn before its fill. No state outlives a call
 * except the pixels.
 */
#include "render/Shapes.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Coordinates are 64-bit so that sums such as centre plus radius cannot overflow in the callers;
// they are narrowed only once the bounds test has shown that they fit.
void SetPixel(Surface surface, i64 x, i64 y, u32 colour)
{
    if (surface.Bounds().Contains(x, y))
        PaintPixel(surface.At(i32(x), i32(y)), colour);
}

// The blend depends on what the pixel already holds, so drawing the same line twice changes its
// edge pixels again.
void BlendPixel(Surface surface, i64 x, i64 y, u32 colour, u32 weight)
{
    if (!surface.Bounds().Contains(x, y))
        return;
    u32& pixel = surface.At(i32(x), i32(y));
    PaintPixel(pixel, AlphaBlendPixel(colour, pixel, weight));
}

// Does no bounds test of its own: the caller must have made sure that (x, y) lies on the surface.
bool HasColour(ConstSurface surface, i32 x, i32 y, u32 colour)
{
    return !ColorsDiffer(surface.At(x, y), colour);
}

// Pixels outside the surface bound a fill as the outline does.
bool IsBoundary(ConstSurface surface, i64 x, i64 y, u32 boundary)
{
    // The bounds test has to come first, since HasColour reads the pixel at once.
    return !surface.Bounds().Contains(x, y) || HasColour(surface, i32(x), i32(y), boundary);
}

// Fills from `cx` leftwards and from `cx + 1` rightwards up to the boundary, within [left, right).
void FillRowOutwards(Surface surface, i32 row, i64 cx, i64 left, i64 right, u32 fill, u32 boundary)
{
    // The two loops start at neighbouring columns, so no pixel is visited twice and a freshly
    // painted one is never taken for the boundary. Whatever lies behind the first boundary pixel
    // on either side is not reached, which is why the outline should be convex.
    for (i64 column = cx; column >= left && !IsBoundary(surface, column, row, boundary); --column)
        PaintPixel(surface.At(i32(column), row), fill);
    for (i64 column = cx + 1; column < right && !IsBoundary(surface, column, row, boundary); ++column)
        PaintPixel(surface.At(i32(column), row), fill);
}

// The insets leave room for the corner pieces: topInset and bottomInset shorten the horizontal
// edges at both ends, sideInset moves the start of the vertical ones down. sideLength is passed
// separately because the bottom corners may be cut differently from the top ones.
void DrawOutline(Surface surface, const Rect& rect, i32 topInset, i32 bottomInset, i32 sideInset, i32 sideLength,
                 u32 colour)
{
    DrawHLine(surface, rect.x + topInset, rect.y, rect.width - 2 * topInset, colour);
    DrawHLine(surface, rect.x + bottomInset, rect.y + rect.height - 1, rect.width - 2 * bottomInset, colour);
    DrawVLine(surface, rect.x, rect.y + sideInset, sideLength, colour);
    DrawVLine(surface, rect.x + rect.width - 1, rect.y + sideInset, sideLength, colour);
}

void DrawCorners(Surface surface, const Rect& rect, i32 radius, Quadrants corners, u32 colour)
{
    // Arc centres lie `radius` pixels inside the outermost pixels, hence the -1 on the far sides.
    // With x = 10, width = 20 and radius = 4 they are at columns 14 and 25, and the arcs reach
    // columns 10 and 29.
    const i32 left = rect.x + radius;
    const i32 right = rect.x + rect.width - 1 - radius;
    const i32 top = rect.y + radius;
    const i32 bottom = rect.y + rect.height - 1 - radius;
    // Masking with one corner gives None when that corner was not asked for, and DrawArc then
    // returns without drawing.
    DrawArc(surface, left, top, radius, corners & Quadrants::TopLeft, colour);
    DrawArc(surface, right, top, radius, corners & Quadrants::TopRight, colour);
    DrawArc(surface, left, bottom, radius, corners & Quadrants::BottomLeft, colour);
    DrawArc(surface, right, bottom, radius, corners & Quadrants::BottomRight, colour);
}

}  // namespace

void DrawHLine(Surface surface, i32 x, i32 y, i32 length, u32 colour)
{
    // After the intersection every column of the run is on the surface, so the loop needs no test
    // per pixel.
    const Rect run = Rect{x, y, length, 1}.Intersect(surface.Bounds());
    for (i32 column = run.x; column < run.x + run.width; ++column)
        PaintPixel(surface.At(column, run.y), colour);
}

void DrawVLine(Surface surface, i32 x, i32 y, i32 length, u32 colour)
{
    const Rect run = Rect{x, y, 1, length}.Intersect(surface.Bounds());
    for (i32 row = run.y; row < run.y + run.height; ++row)
        PaintPixel(surface.At(run.x, row), colour);
}

void FillRect(Surface surface, u32 colour)
{
    for (i32 row = 0; row < surface.height; ++row)
        DrawHLine(surface, 0, row, surface.width, colour);
}

void DrawRect(Surface surface, const Rect& rect, u32 colour)
{
    DrawOutline(surface, rect, 0, 0, 0, rect.height, colour);
}

void DrawRoundedRect(Surface surface, const Rect& rect, i32 radius, u32 colour)
{
    // A negative radius counts as 0, so the insets never lengthen the edges beyond the rectangle.
    const i32 r = std::max(radius, 0);
    if (radius >= 1)
        DrawCorners(surface, rect, r, Quadrants::All, colour);
    DrawOutline(surface, rect, r, r, r, rect.height - 2 * r, colour);
}

void DrawTopRoundedRect(Surface surface, const Rect& rect, i32 radius, u32 colour)
{
    const i32 r = std::max(radius, 0);
    if (radius >= 1)
        DrawCorners(surface, rect, r, Quadrants::TopLeft | Quadrants::TopRight, colour);
    // Only the top is inset: the sides start r rows down and run to the last row, where they meet
    // a bottom edge of full width.
    DrawOutline(surface, rect, r, 0, r, rect.height - r, colour);
}

void DrawBottomRoundedRect(Surface surface, const Rect& rect, i32 radius, u32 colour)
{
    const i32 r = std::max(radius, 0);
    if (radius >= 1)
        DrawCorners(surface, rect, r, Quadrants::BottomLeft | Quadrants::BottomRight, colour);
    // The mirror case: the sides start at the top row and end r rows early, where the lower arcs
    // take over.
    DrawOutline(surface, rect, 0, r, 0, rect.height - r, colour);
}

void DrawChamferRect(Surface surface, const Rect& rect, i32 size, u32 colour)
{
    const i32 n = std::max(size, 0);
    if (size >= 1) {
        // The corner points are the outermost pixels themselves, and DrawChamferCorner works
        // inwards from each.
        const i32 right = rect.x + rect.width - 1;
        const i32 bottom = rect.y + rect.height - 1;
        DrawChamferCorner(surface, rect.x, rect.y, n, Quadrants::TopLeft, colour);
        DrawChamferCorner(surface, right, rect.y, n, Quadrants::TopRight, colour);
        DrawChamferCorner(surface, rect.x, bottom, n, Quadrants::BottomLeft, colour);
        DrawChamferCorner(surface, right, bottom, n, Quadrants::BottomRight, colour);
    }
    DrawOutline(surface, rect, n, n, n, rect.height - 2 * n, colour);
}

// Walks one eighth of the circle, from the horizontal axis to the diagonal, and mirrors each point
// into the requested quadrants and, with its offsets swapped, across the diagonal. Radius 3 gives
// the offsets (3, 0), (3, 1) and (2, 2), plus the swapped (0, 3) and (1, 3).
void DrawArc(Surface surface, i32 cx, i32 cy, i32 radius, Quadrants quadrants, u32 colour)
{
    if (radius < 0 || quadrants == Quadrants::None)
        return;
    const auto plot = [&](i64 a, i64 b) {
        if (Has(quadrants, Quadrants::TopLeft))
            SetPixel(surface, cx - a, cy - b, colour);
        if (Has(quadrants, Quadrants::TopRight))
            SetPixel(surface, cx + a, cy - b, colour);
        if (Has(quadrants, Quadrants::BottomLeft))
            SetPixel(surface, cx - a, cy + b, colour);
        if (Has(quadrants, Quadrants::BottomRight))
            SetPixel(surface, cx + a, cy + b, colour);
    };
    i64 u = radius;
    i64 v = 0;
    i64 e = -radius;
    while (u >= v) {
        plot(u, v);
        // On the diagonal the swapped point is the same pixel.
        if (u != v)
            plot(v, u);
        // Adding v before and after its increment adds 2v + 1, the growth of v squared. Once e is
        // no longer negative, the curve has drifted outwards and u moves one pixel in. For radius
        // 3, e runs -3, -2, then 1, which makes u 2 and e -3.
        e += v;
        ++v;
        e += v;
        if (e >= 0) {
            --u;
            e -= 2 * u;
        }
    }
}

void DrawChamferCorner(Surface surface, i32 x, i32 y, i32 n, Quadrants quadrant, u32 colour)
{
    if (n < 1)
        return;
    // The signs turn offsets that point into the rectangle into surface directions, so the code
    // below handles the top left corner only.
    const i64 dxSign = Has(quadrant, Quadrants::TopRight | Quadrants::BottomRight) ? -1 : 1;
    const i64 dySign = Has(quadrant, Quadrants::BottomLeft | Quadrants::BottomRight) ? -1 : 1;
    const auto plot = [&](i64 dx, i64 dy) { SetPixel(surface, x + dxSign * dx, y + dySign * dy, colour); };
    // With so small a cut the edges begin at offset 1 or 2, and the single pixel (1, 1) joins
    // them.
    if (n <= 2) {
        plot(1, 1);
        return;
    }
    // For n = 4 the diagonal is (1, 2) and (2, 1), and the two pixels after the loop, (3, 1) and
    // (1, 3), lead on to the edges, which begin at offset 4.
    for (i64 dx = 1; dx <= n - 2; ++dx)
        plot(dx, n - 1 - dx);
    plot(n - 1, 1);
    plot(1, n - 1);
}

void DrawLine(Surface surface, i32 x0, i32 y0, i32 x1, i32 y1, u32 colour)
{
    // Straight lines, including a single point, go to the run functions, so both differences are
    // nonzero below.
    if (y0 == y1) {
        DrawHLine(surface, std::min(x0, x1), y0, std::abs(x1 - x0) + 1, colour);
        return;
    }
    if (x0 == x1) {
        DrawVLine(surface, x0, std::min(y0, y1), std::abs(y1 - y0) + 1, colour);
        return;
    }
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    // Major and minor coordinates of both ends, the major one growing.
    i64 major0 = steep ? y0 : x0, minor0 = steep ? x0 : y0;
    i64 major1 = steep ? y1 : x1, minor1 = steep ? x1 : y1;
    // Walking always towards the growing major coordinate makes a line cover the same pixels
    // whichever end is given first.
    if (major0 > major1) {
        std::swap(major0, major1);
        std::swap(minor0, minor1);
    }
    const i64 majorDifference = major1 - major0;
    const i64 minorDifference = std::abs(minor1 - minor0);
    const i64 minorStep = minor1 > minor0 ? 1 : -1;
    // Starting at half the major difference centres the minor steps. From (0, 0) to (4, 2) the
    // error starts at 2 and the loop paints (0, 0), (1, 0), (2, 1) and (3, 1).
    i64 error = majorDifference / 2;
    i64 minor = minor0;
    for (i64 major = major0; major < major1; ++major) {
        if (steep)
            SetPixel(surface, minor, major, colour);
        else
            SetPixel(surface, major, minor, colour);
        error -= minorDifference;
        if (error < 0) {
            minor += minorStep;
            error += majorDifference;
        }
    }
    // The loop stops short of major1, and these two calls paint that end whichever argument it
    // came from.
    SetPixel(surface, x0, y0, colour);
    SetPixel(surface, x1, y1, colour);
}

void DrawAALine(Surface surface, i32 x0, i32 y0, i32 x1, i32 y1, u32 colour)
{
    // With y growing, only x needs a direction, and the second pixel of a shallow line is always
    // the one below.
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const i64 dx = std::abs(i64{x1} - x0);
    const i64 dy = i64{y1} - y0;
    const i64 xStep = x1 >= x0 ? 1 : -1;
    if (dx == 0 || dy == 0 || dx == dy) {
        // Straight and diagonal lines have no pixels in between to share.
        const i64 steps = std::max(dx, dy);
        for (i64 i = 0; i <= steps; ++i)
            SetPixel(surface, x0 + (dx ? xStep * i : 0), y0 + (dy ? i : 0), colour);
        return;
    }
    SetPixel(surface, x0, y0, colour);
    SetPixel(surface, x1, y1, colour);
    const bool steep = dy > dx;
    const i64 major = steep ? dy : dx;
    const i64 minor = steep ? dx : dy;
    // The minor advance per major step as a 16-bit fraction; minor is smaller than major here, so
    // it stays below 0x10000.
    const u32 adjust = u32((minor << 16) / major);
    u32 accumulator = 0;
    i64 x = x0;
    i64 y = y0;
    for (i64 i = 1; i < major; ++i) {
        const u32 before = accumulator;
        accumulator = (accumulator + adjust) & 0xFFFF;
        // A sum that did not grow has passed 0x10000, which means a whole minor step. From (0, 0)
        // to (4, 2), adjust is 0x8000: column 1 shares its colour 127 to 128 between rows 0 and 1,
        // and column 2 wraps and lies wholly on row 1.
        const bool wrapped = accumulator <= before;
        if (steep) {
            x += wrapped ? xStep : 0;
            ++y;
        } else {
            y += wrapped ? 1 : 0;
            x += xStep;
        }
        const u32 weight = accumulator >> 8;
        BlendPixel(surface, x, y, colour, 255 - weight);
        if (steep)
            BlendPixel(surface, x + xStep, y, colour, weight);
        else
            BlendPixel(surface, x, y + 1, colour, weight);
    }
}

void DrawCrossMark(Surface surface, u32 colour)
{
    const i32 w = surface.width;
    const i32 h = surface.height;
    // Each diagonal is a middle line with a neighbour on either side, shifted by one pixel; the
    // ends sit one pixel off the corners so that all three stay on the surface.
    DrawLine(surface, 1, 1, w - 2, h - 2, colour);
    DrawLine(surface, 1, 0, w - 1, h - 2, colour);
    DrawLine(surface, 0, 1, w - 2, h - 1, colour);
    DrawLine(surface, w - 2, 1, 1, h - 2, colour);
    DrawLine(surface, w - 2, 0, 0, h - 2, colour);
    DrawLine(surface, w - 1, 1, 1, h - 1, colour);
}

void DrawTriangle(Surface surface, i32 x0, i32 y0, i32 x1, i32 y1, i32 x2, i32 y2, u32 colour)
{
    DrawLine(surface, x0, y0, x1, y1, colour);
    DrawLine(surface, x1, y1, x2, y2, colour);
    DrawLine(surface, x2, y2, x0, y0, colour);
}

// Assigns whole pixels instead of going through PaintPixel, because the alpha byte is what makes
// the dashes.
void FillDashedRow(std::span<u32> row, u32 colour)
{
    for (usize i = 0; i < row.size(); ++i)
        row[i] = (colour & ColourMask) | (u32((i / 4) % 2 == 0 ? 220 : 128) << 24);
}

void FloodFill(Surface surface, i32 x, i32 y, u32 fillColour, u32 boundaryColour)
{
    const auto fillable = [&](i32 column, i32 row) {
        return !HasColour(surface, column, row, boundaryColour) && !HasColour(surface, column, row, fillColour);
    };
    if (!surface.Bounds().Contains(x, y) || !fillable(x, y))
        return;
    // Runs of a row are filled whole; the stack holds a seed for each run above and below that still waits. Its
    // depth stays near the number of such runs, where recursion would go as deep as the region has pixels.
    std::vector<std::pair<i32, i32>> seeds{{x, y}};
    while (!seeds.empty()) {
        const auto [seedX, row] = seeds.back();
        seeds.pop_back();
        // Another run may have filled this seed while it waited on the stack.
        if (!fillable(seedX, row))
            continue;
        i32 left = seedX;
        while (left > 0 && fillable(left - 1, row))
            --left;
        i32 right = seedX;
        while (right + 1 < surface.width && fillable(right + 1, row))
            ++right;
        for (i32 column = left; column <= right; ++column)
            PaintPixel(surface.At(column, row), fillColour);
        for (const i32 next : {row - 1, row + 1}) {
            if (next < 0 || next >= surface.height)
                continue;
            for (i32 column = left; column <= right; ++column) {
                // Only the first fillable column of each stretch is pushed, as the seed spreads
                // both ways when it is popped. Painted pixels no longer count as fillable, which
                // is what brings the loop to an end.
                if (fillable(column, next) && (column == left || !fillable(column - 1, next)))
                    seeds.emplace_back(column, next);
            }
        }
    }
}

void FloodFillFromCentre(Surface surface, u32 fillColour, u32 boundaryColour)
{
    FloodFill(surface, surface.width / 2, surface.height / 2, fillColour, boundaryColour);
}

void FillToBoundary(Surface surface, const Rect& rect, u32 fillColour, u32 boundaryColour)
{
    const i64 cx = i64{rect.x} + rect.width / 2;
    const i64 cy = i64{rect.y} + rect.height / 2;
    i64 top = rect.y;
    // The centre column alone decides which rows are filled; top becomes the first row inside,
    // bottom the row just past the last one.
    for (i64 row = cy; row >= rect.y; --row) {
        if (IsBoundary(surface, cx, row, boundaryColour)) {
            top = row + 1;
            break;
        }
    }
    i64 bottom = rect.Bottom();
    for (i64 row = cy + 1; row < rect.Bottom(); ++row) {
        if (IsBoundary(surface, cx, row, boundaryColour)) {
            bottom = row;
            break;
        }
    }
    // An inside of a single row, or none, is left unfilled.
    if (top >= bottom - 1)
        return;
    for (i64 row = std::max<i64>(top, 0); row < std::min<i64>(bottom, surface.height); ++row)
        FillRowOutwards(surface, i32(row), cx, rect.x, rect.Right(), fillColour, boundaryColour);
}

void FillGradientToBoundary(Surface surface, u32 startColour, u32 step, u32 boundaryColour, GradientDirection direction)
{
    const i32 cx = surface.width / 2;
    const i32 cy = surface.height / 2;
    // Both limits are found before anything is painted, and unlike in FillToBoundary bottom is the
    // last row inside.
    i32 top = 0;
    for (i32 row = cy; row >= 0; --row) {
        if (IsBoundary(surface, cx, row, boundaryColour)) {
            top = row + 1;
            break;
        }
    }
    i32 bottom = surface.height - 1;
    for (i32 row = cy + 1; row < surface.height; ++row) {
        if (IsBoundary(surface, cx, row, boundaryColour)) {
            bottom = row - 1;
            break;
        }
    }
    if (top >= bottom)
        return;
    u32 colour = startColour & ColourMask;
    const auto grow = [&] {
        u32 grown = 0;
        for (const u32 shift : {16u, 8u, 0u}) {
            const u32 channel = (colour >> shift) & 0xFF;
            const u32 sum = channel + ((step >> shift) & 0xFF);
            // A channel that would pass 255 keeps its value and carries nothing into its
            // neighbour: 0xE0 with a step of 0x30 stays at 0xE0.
            grown |= (sum < 256 ? sum : channel) << shift;
        }
        colour = grown;
    };
    const bool downwards = direction != GradientDirection::Upwards;
    for (i32 i = 0; i <= bottom - top; ++i) {
        // The start colour lands on the top row when going downwards and on the bottom row when
        // going upwards.
        FillRowOutwards(surface, downwards ? top + i : bottom - i, cx, 0, surface.width, colour, boundaryColour);
        grow();
    }
}
