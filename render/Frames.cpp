#include "render/Frames.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "render/Shapes.h"

// The sides of a ring that a blend covers.
enum class Sides : u8 {
    Top = 1,
    Bottom = 2,
    Left = 4,
    Right = 8,
    All = 15,
};
FLAG_ENUM(Sides);

namespace {

constexpr u32 Black = 0x000000;

u32 Channel(u32 colour, int shift)
{
    return (colour >> shift) & 0xFF;
}

// One channel's levels from `start` towards `end` over out.size() pixels.
void ChannelRamp(i32 start, i32 end, std::span<i32> out)
{
    const i32 n = i32(out.size());
    if (n == 0)
        return;
    const i32 levels = std::abs(end - start) + 1;
    const i32 sign = end >= start ? 1 : -1;
    if (levels > n) {
        // Fewer pixels than levels: every pixel moves on by the same stride, the first few by one more.
        const i32 stride = levels / n;
        const i32 extra = levels % n;
        for (i32 k = 0; k < n; ++k)
            out[k] = start + sign * (k * stride + std::min(k, extra));
        return;
    }
    // More pixels than levels: each level is held for a run, and the pixels left over lengthen runs spread evenly
    // along the ramp, never passing the end colour.
    const i32 run = n / levels;
    std::vector<i32> lengthenEvery;
    if (const i32 leftOver = n % levels; leftOver != 0) {
        for (i32 r = leftOver; r > 0 && lengthenEvery.size() < 9;) {
            const i32 every = n / r;
            lengthenEvery.push_back(every);
            if (n % r == 0)
                break;
            r -= n / (every + 1);
        }
    }
    i32 count = run;
    i32 level = 0;
    for (i32 k = 1; k <= n; ++k) {
        if (count == 0) {
            count = run;
            level = std::min(level + 1, levels - 1);
        }
        out[k - 1] = start + sign * level;
        if (count > 0)
            --count;
        for (const i32 every : lengthenEvery)
            count += (k + 1) % (every + 1) == 0;
    }
}

bool Inside(Surface surface, i64 x, i64 y)
{
    return surface.Bounds().Contains(x, y);
}

void BlendAt(Surface surface, i64 x, i64 y, u32 colour, u32 alpha)
{
    if (Inside(surface, x, y)) {
        u32& pixel = surface.At(i32(x), i32(y));
        PaintPixel(pixel, AlphaBlendPixel(colour, pixel, alpha));
    }
}

// Blends the colour over the chosen sides of the rectangle's one-pixel ring, each pixel once.
void BlendRing(Surface surface, const Rect& rect, Sides sides, u32 colour, u32 alpha)
{
    if (rect.Empty())
        return;
    const i64 right = rect.Right() - 1;
    const i64 bottom = rect.Bottom() - 1;
    for (i64 x = rect.x; x <= right; ++x) {
        if (Has(sides, Sides::Top))
            BlendAt(surface, x, rect.y, colour, alpha);
        if (Has(sides, Sides::Bottom) && bottom != rect.y)
            BlendAt(surface, x, bottom, colour, alpha);
    }
    const i64 first = rect.y + Has(sides, Sides::Top);
    const i64 last = bottom - (Has(sides, Sides::Bottom) && bottom != rect.y);
    for (i64 y = first; y <= last; ++y) {
        if (Has(sides, Sides::Left))
            BlendAt(surface, rect.x, y, colour, alpha);
        if (Has(sides, Sides::Right) && right != rect.x)
            BlendAt(surface, right, y, colour, alpha);
    }
}

Rect Inset(const Rect& rect, i32 by)
{
    return {rect.x + by, rect.y + by, rect.width - 2 * by, rect.height - 2 * by};
}

// Pixels that are not the boundary colour, from (x, y) in steps of (dx, dy) while they stay inside `within`: how
// many there are.
i32 RunToBoundary(Surface surface, const Rect& within, i32 x, i32 y, i32 dx, i32 dy, u32 boundary)
{
    i32 length = 0;
    for (i64 px = x, py = y;
         within.Contains(px, py) && Inside(surface, px, py) && ColorsDiffer(surface.At(i32(px), i32(py)), boundary);
         px += dx, py += dy)
        ++length;
    return length;
}

struct Span {
    i32 first = 0;
    i32 last = -1;
    i32 Length() const { return last - first + 1; }
};

// The gradient's own start and end within the span: 0, or a position outside, is the span's edge.
Span RampWithin(Span span, i32 from, i32 to)
{
    if (from == 0 || from < span.first || from > span.last)
        from = span.first;
    if (to == 0 || to < span.first || to > span.last)
        to = span.last;
    if (from > to)
        return span;
    return {from, to};
}

// The colour of each position of the span: the start colour before the ramp, its last colour after it.
std::vector<u32> GradientAlong(Span span, Span ramp, u32 start, u32 end)
{
    std::vector<u32> ramped(usize(ramp.Length()));
    FillGradientRamp(start, end, ramped);
    std::vector<u32> colours(usize(std::max(span.Length(), 0)));
    for (i32 position = span.first; position <= span.last; ++position) {
        u32& colour = colours[usize(position - span.first)];
        if (position < ramp.first)
            colour = start;
        else if (position > ramp.last)
            colour = ramped.back();
        else
            colour = ramped[usize(position - ramp.first)];
    }
    return colours;
}

void DrawGradient(Surface surface, const GradientBox& box, u32 boundary)
{
    const Rect rect{box.x, 0, box.width, box.height};
    const bool whole = Has(box.style, BoxStyle::WholeRect);
    const i32 cx = box.x + box.width / 2;
    const i32 cy = box.height / 2;
    Span columns{box.x, box.x + box.width - 1};
    Span rows{0, box.height - 1};
    if (!whole) {
        columns = {cx - RunToBoundary(surface, rect, cx, cy, -1, 0, boundary) + 1,
                   cx + RunToBoundary(surface, rect, cx, cy, 1, 0, boundary) - 1};
        rows = {cy - RunToBoundary(surface, rect, cx, cy, 0, -1, boundary) + 1,
                cy + RunToBoundary(surface, rect, cx, cy, 0, 1, boundary) - 1};
        if (columns.Length() <= 0 || rows.Length() <= 0)
            return;
    }
    const bool vertical = Has(box.style, BoxStyle::VerticalGradient);
    const std::vector<u32> colours =
        vertical ? GradientAlong(rows, RampWithin(rows, box.fromY, box.toY), box.startColour, box.endColour)
                 : GradientAlong(columns, RampWithin(columns, box.fromX, box.toX), box.startColour, box.endColour);
    const auto colourAt = [&](i32 x, i32 y) {
        return vertical ? colours[usize(y - rows.first)] : colours[usize(x - columns.first)];
    };
    for (i32 y = rows.first; y <= rows.last; ++y) {
        if (whole) {
            for (i32 x = columns.first; x <= columns.last; ++x) {
                if (Inside(surface, x, y))
                    PaintPixel(surface.At(x, y), colourAt(x, y));
            }
            continue;
        }
        // Out from the centre column to the outline on either side, so that a shaped outline bounds each row.
        const i32 left = RunToBoundary(surface, rect, cx, y, -1, 0, boundary);
        const i32 right = RunToBoundary(surface, rect, cx, y, 1, 0, boundary);
        for (i32 x = std::max(cx - left + 1, columns.first); x <= std::min(cx + right - 1, columns.last); ++x)
            PaintPixel(surface.At(x, y), colourAt(x, y));
    }
}

}  // namespace

void FillGradientRamp(u32 start, u32 end, std::span<u32> ramp)
{
    std::vector<i32> red(ramp.size());
    std::vector<i32> green(ramp.size());
    std::vector<i32> blue(ramp.size());
    ChannelRamp(i32(Channel(start, 16)), i32(Channel(end, 16)), red);
    ChannelRamp(i32(Channel(start, 8)), i32(Channel(end, 8)), green);
    ChannelRamp(i32(Channel(start, 0)), i32(Channel(end, 0)), blue);
    for (usize k = 0; k < ramp.size(); ++k)
        ramp[k] = u32(red[k]) << 16 | u32(green[k]) << 8 | u32(blue[k]);
}

EFI_STATUS DrawGradientBox(const GradientBox& box, PixelImage& image, i32 imageWidth, i32 imageHeight)
{
    if (image.Empty())
        image = TRY(PixelImage::Allocate(imageWidth, imageHeight, KeyColour));
    else
        image.Fill(0xFEFEFEFE);  // What the image showed before never shows through.
    const Surface surface = image.View();
    if (Has(box.style, BoxStyle::Solid)) {
        for (i32 row = 0; row < box.height; ++row)
            DrawHLine(surface, box.x, row, box.width, box.outline);
        return EFI_SUCCESS;
    }
    const Rect rect{box.x, 0, box.width, box.height};
    u32 boundary = box.outline;
    if (Has(box.style, BoxStyle::AnyOutline)) {
        // Boxes keep square corners whatever outline shape they name.
        DrawBoxOutline(surface, rect, 0, box.style, box.outline);
        if (Has(box.style, BoxStyle::InnerOutline)) {
            DrawBoxOutline(surface, Inset(rect, 1), 0, box.style, box.innerOutline);
            boundary = box.innerOutline;
        }
    }
    if (Has(box.style, BoxStyle::Fill))
        FillToBoundary(surface, rect, box.startColour, boundary);
    else if (Has(box.style, BoxStyle::VerticalGradient | BoxStyle::HorizontalGradient))
        DrawGradient(surface, box, boundary);
    return EFI_SUCCESS;
}

EFI_STATUS DrawTwoBandButtonImage(Surface image, i32 width, i32 height, BoxStyle style, const TwoBandColours& colours)
{
    if (image.width < width || image.height < height)
        return EFI_SUCCESS;
    const i32 topHeight = height / 2;
    const struct {
        i32 row;
        i32 height;
        u32 start;
        u32 end;
    } bands[] = {
        {0, topHeight, colours.topStart, colours.topEnd},
        {image.height / 2, height - topHeight, colours.bottomStart, colours.bottomEnd},
    };
    for (const auto& band : bands) {
        PixelImage work;
        TRY(DrawGradientBox({.width = width,
                             .height = band.height,
                             .style = BoxStyle::VerticalGradient | BoxStyle::WholeRect,
                             .startColour = band.start,
                             .endColour = band.end},
                            work, width, band.height));
        PutBufferRect(work.View(), image, 0, band.row);
    }
    constexpr i32 CornerRadius = 3;
    if (Has(style, BoxStyle::Solid)) {
        FillRect(image, colours.outline);
        return EFI_SUCCESS;
    }
    DrawBoxOutline(image, image.Bounds(), CornerRadius, style, colours.outline);
    if (Has(style, BoxStyle::InnerOutline))
        DrawBoxOutline(image, Inset(image.Bounds(), 1), CornerRadius - 1, style, colours.innerOutline);
    return EFI_SUCCESS;
}

void DrawWindowOutline(Surface image)
{
    const i32 left = WindowMarginLeft;
    const i32 top = WindowMarginTop;
    const i32 right = image.width - 1 - WindowMarginRight;
    const i32 bottom = image.height - 1 - WindowMarginBottom;
    if (right <= left || bottom <= top)
        return;
    DrawHLine(image, left + 2, top, right - left - 3, Black);
    DrawHLine(image, left + 2, bottom, right - left - 3, Black);
    DrawVLine(image, left, top + 3, bottom - top - 5, Black);
    DrawVLine(image, right, top + 3, bottom - top - 5, Black);
    // Each corner is cut in two steps: two pixels a row, on the two rows next to the straight edges.
    for (const auto& [dx, dy] : {std::pair{1, 1}, {2, 1}, {0, 2}, {1, 2}}) {
        for (const auto& [x, y] : {std::pair{left + dx, top + dy},
                                   {right - dx, top + dy},
                                   {left + dx, bottom - dy},
                                   {right - dx, bottom - dy}}) {
            if (Inside(image, x, y))
                PaintPixel(image.At(x, y), Black);
        }
    }
}

void DrawWindowShadow(Surface image)
{
    // Alpha of black from the body's edge outwards; the right and bottom fall off more slowly, as if lit from the
    // top left.
    constexpr std::array<u32, 7> LeftBand{180, 150, 120, 90, 60, 50, 30};
    constexpr std::array<u32, 7> TopBand{150, 120, 90, 60, 50, 30, 20};
    constexpr std::array<u32, 10> FarBand{180, 150, 150, 150, 120, 90, 60, 50, 30, 20};
    const i32 bodyLeft = WindowMarginLeft;
    const i32 bodyTop = WindowMarginTop;
    const i32 bodyRight = image.width - 1 - WindowMarginRight;
    const i32 bodyBottom = image.height - 1 - WindowMarginBottom;
    if (bodyRight <= bodyLeft || bodyBottom <= bodyTop)
        return;
    // The alpha of a column (or row) outside the body along one axis, 255 alongside the body, 0 beyond the bands.
    const auto along = [](i32 position, i32 low, i32 high, std::span<const u32> before,
                          std::span<const u32> after) -> u32 {
        if (position < low) {
            const usize step = usize(low - 1 - position);
            return step < before.size() ? before[step] : 0;
        }
        if (position > high) {
            const usize step = usize(position - high - 1);
            return step < after.size() ? after[step] : 0;
        }
        return 255;
    };
    for (i32 y = 0; y < image.height; ++y) {
        const u32 vertical = along(y, bodyTop, bodyBottom, TopBand, FarBand);
        for (i32 x = 0; x < image.width; ++x) {
            const u32 horizontal = along(x, bodyLeft, bodyRight, LeftBand, FarBand);
            if (vertical == 255 && horizontal == 255)
                continue;  // The body.
            // Beside a straight edge one band's alpha; in a corner the two bands fade together, which rounds it.
            const u32 alpha = horizontal * vertical / 255;
            if (alpha != 0)
                BlendAt(image, x, y, Black, alpha);
        }
    }
}

void DrawShadowedFrame(Surface buffer, const Rect& rect, i32 radius, FrameFlags flags, const FrameColours& colours)
{
    const Rect frame = Inset(rect, 3);
    const bool chamfered = Has(flags, FrameFlags::Chamfered);
    if (Has(flags, FrameFlags::DropShadow)) {
        // Under the frame, so that it stays crisp: rings offset down and right, without their tops, show to the
        // right, below and just inside the left edge.
        constexpr std::array<u32, 4> ShadowAlpha{230, 120, 30, 15};
        for (i32 offset = 0; offset < i32(ShadowAlpha.size()); ++offset) {
            const Rect ring{frame.x + offset, frame.y + offset, frame.width, frame.height};
            BlendRing(buffer, ring, Sides::Left | Sides::Right | Sides::Bottom, colours.shadow, ShadowAlpha[offset]);
        }
    }
    if (chamfered)
        DrawChamferRect(buffer, frame, radius, colours.frame);
    else
        DrawRect(buffer, frame, colours.frame);
    if (Has(flags, FrameFlags::InnerGlow)) {
        constexpr std::array<u32, 7> GlowAlpha{80, 60, 40, 30, 20, 10, 5};
        for (usize ring = 0; ring < GlowAlpha.size(); ++ring)
            BlendRing(buffer, Inset(frame, i32(ring) + 1), Sides::All, colours.glow, GlowAlpha[ring]);
    }
    const i32 d = chamfered ? radius : 5;
    const i32 near = 3 + d;
    const i32 farX = rect.width - 6 - d + 2;
    const i32 farY = rect.height - 6 - d + 2;
    DrawAALine(buffer, rect.x + near, rect.y + near, rect.x + farX, rect.y + farY, colours.mark);
    DrawAALine(buffer, rect.x + farX, rect.y + near, rect.x + near, rect.y + farY, colours.mark);
}

EFI_STATUS DrawBeveledPanel(Surface buffer, const Rect& rect, const PanelStyle& style)
{
    const auto stepsOf = [](const u16* steps) {
        std::span<const u16> list;
        for (usize count = 0; steps && steps[count] != 0; ++count)
            list = {steps, count + 1};
        return list;
    };
    const bool bevel = Has(style.flags, PanelFlags::Bevel);
    const std::span<const u16> shadowSteps = bevel ? stepsOf(style.shadowSteps) : std::span<const u16>{};
    const i32 n = i32(shadowSteps.size());
    if (rect.width < 2 * n + 4 || rect.height < 2 * n + 4)
        return EFI_OUT_OF_RESOURCES;
    const Rect outline = Inset(rect, n);
    const i32 x0 = outline.x;
    const i32 y0 = outline.y;
    const i32 x1 = i32(outline.Right()) - 1;
    const i32 y1 = i32(outline.Bottom()) - 1;
    DrawRect(buffer, outline, style.outline);
    if (Has(style.flags, PanelFlags::Fill))
        FillToBoundary(buffer, Inset(outline, 1), style.fill, style.outline);
    if (Has(style.flags, PanelFlags::InnerGlow)) {
        const std::span<const u16> glow = stepsOf(style.glowSteps);
        for (usize j = 0; j < glow.size(); ++j)
            BlendRing(buffer, Inset(outline, i32(j) + 1), Sides::All, style.glow, glow[j]);
    }
    if (bevel) {
        const std::span<const u16> inner = stepsOf(style.innerSteps);
        if (!inner.empty())
            BlendRing(buffer, Inset(outline, 1), Sides::All, style.highlight, inner[0]);
        for (i32 i = 1; i < i32(inner.size()); ++i) {
            for (i32 x = x0 + 1 + i; x <= x1 - 2; ++x)
                BlendAt(buffer, x, y0 + 1 + i, style.shade, inner[usize(i)]);
            for (i32 y = y0 + 2 + i; y <= y1 - 2; ++y)
                BlendAt(buffer, x0 + 1 + i, y, style.shade, inner[usize(i)]);
        }
        // Each ring's column runs down to its own row, and each row ends before the next ring's column, so that
        // the rings meet below the corner as a staircase and no pixel is darkened twice.
        for (i32 k = 0; k < n; ++k) {
            for (i32 y = y0 + 2 + 2 * k; y <= y1 + 1 + k; ++y)
                BlendAt(buffer, x1 + 1 + k, y, style.shade, shadowSteps[usize(k)]);
            for (i32 x = x0 + 2 + k; x <= x1 + k; ++x)
                BlendAt(buffer, x, y1 + 1 + k, style.shade, shadowSteps[usize(k)]);
        }
    }
    return EFI_SUCCESS;
}

EFI_STATUS DrawChartGrid(Surface buffer, i32 x, i32 width, i32 height, const ChartGrid& grid)
{
    if (i64{grid.rows} * grid.rowPitch > height || i64{grid.columns} * grid.columnPitch > width)
        return EFI_OUT_OF_RESOURCES;
    for (i32 i = 0; i < grid.rows; ++i)
        DrawHLine(buffer, x, 1 + (i + 1) * grid.rowPitch, width, grid.rowColour);
    for (i32 j = 0; j < grid.columns; ++j)
        DrawVLine(buffer, x + (j + 1) * grid.columnPitch, 2, height, grid.columnColour);
    return EFI_SUCCESS;
}
