// The pixel arithmetic under every screen: 32-bit pixels (blue, green, red, alpha bytes; 0xAARRGGBB as a u32), views
// of rectangles of them, images that own theirs, and the copies, blends and blurs between them. Every operation clips
// to both of its buffers, so a rectangle that reaches past an edge, on either side, touches only what lies inside.
#pragma once

#include "Result.h"
#include "core/support/Pool.h"

// Colours are 0x00RRGGBB and compare on red, green and blue only.
constexpr u32 ColourMask = 0x00FFFFFF;
// A pixel of this colour is transparent where a layer asks for it, and a new image is filled with it.
constexpr u32 KeyColour = 0x00FEFEFE;

constexpr u32 AlphaOf(u32 pixel)
{
    return pixel >> 24;
}

constexpr bool ColorsDiffer(u32 a, u32 b)
{
    return ((a ^ b) & ColourMask) != 0;
}

// Per channel (foreground x alpha + background x (255 - alpha)) / 255, rounded down; alpha is 0..255. The result's
// alpha byte is 0. Inline, so that loops of it vectorise.
constexpr u32 AlphaBlendPixel(u32 foreground, u32 background, u32 alpha)
{
    const u32 inverse = 255 - alpha;
    const auto channel = [&](u32 shift) {
        return (((foreground >> shift) & 0xFF) * alpha + ((background >> shift) & 0xFF) * inverse) / 255 << shift;
    };
    return channel(16) | channel(8) | channel(0);
}
// AlphaBlendPixel along a row, with one alpha for all: `to[i]` becomes `from[i]` blended over it, alpha byte 0. The
// same pixels, a whole row at a time on 16-bit lanes.
void AlphaBlendRow(const u32* from, u32* to, i32 count, u32 alpha);
// Softens a visible edge pixel `a` against the pixel `b` under it: near the midpoint, a hair towards the darker one
// when `a` is the darker.
u32 EdgeBlendPixel(u32 a, u32 b);

// Writes red, green and blue and keeps the destination's alpha byte, as nearly every drawing operation does.
constexpr void PaintPixel(u32& destination, u32 colour)
{
    destination = (destination & ~ColourMask) | (colour & ColourMask);
}

struct Rect {
    i32 x = 0;
    i32 y = 0;
    i32 width = 0;
    i32 height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    i64 Right() const { return i64{x} + width; }
    i64 Bottom() const { return i64{y} + height; }
    // The right and bottom edges are outside.
    bool Contains(i64 px, i64 py) const { return px >= x && px < Right() && py >= y && py < Bottom(); }
    // Edges may touch.
    bool Contains(const Rect& inner) const
    {
        return inner.x >= x && inner.Right() <= Right() && inner.y >= y && inner.Bottom() <= Bottom();
    }
    Rect Intersect(const Rect& other) const;

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

inline bool RectContainsRect(const Rect& outer, const Rect& inner)
{
    return outer.Contains(inner);
}

// A view of width x height pixels whose rows lie `stride` pixels apart. An image is a surface whose stride is its
// width. It owns nothing.
template <typename P>
struct BasicSurface {
    P* pixels = nullptr;
    i32 width = 0;
    i32 height = 0;
    i32 stride = 0;

    static BasicSurface Packed(P* pixels, i32 width, i32 height) { return {pixels, width, height, width}; }
    operator BasicSurface<const P>() const
        requires(!std::is_const_v<P>)
    {
        return {pixels, width, height, stride};
    }

    Rect Bounds() const { return {0, 0, width, height}; }
    bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
    P* Row(i32 y) const { return pixels + isize(y) * stride; }
    P& At(i32 x, i32 y) const { return Row(y)[x]; }
    // The part of the surface under `rect`, clipped to it; its (0, 0) is the clipped rectangle's top-left pixel.
    BasicSurface Sub(const Rect& rect) const
    {
        const Rect inside = rect.Intersect(Bounds());
        if (inside.Empty())
            return {pixels, 0, 0, stride};
        return {&At(inside.x, inside.y), inside.width, inside.height, stride};
    }

private:
    using isize = std::make_signed_t<usize>;
};

using Surface = BasicSurface<u32>;
using ConstSurface = BasicSurface<const u32>;

// Pixels on the pool, width x height, rows packed.
class PixelImage {
public:
    PixelImage() = default;

    // Filled with `fill`: the key colour makes a transparent image. EFI_OUT_OF_RESOURCES for a size that does not fit
    // the pool; a negative size is empty.
    static Result<PixelImage> Allocate(i32 width, i32 height, u32 fill = KeyColour);
    static Result<PixelImage> CopyOf(ConstSurface source);
    // Takes over pixels that a decoder or the firmware allocated.
    static PixelImage Adopt(PoolArray<u32> pixels, i32 width, i32 height);

    i32 Width() const { return width_; }
    i32 Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }
    Surface View() { return Surface::Packed(pixels_.data(), width_, height_); }
    ConstSurface View() const { return ConstSurface::Packed(pixels_.data(), width_, height_); }
    std::span<u32> Pixels() { return pixels_; }
    std::span<const u32> Pixels() const { return pixels_; }
    void Fill(u32 pixel);

private:
    PoolArray<u32> pixels_;
    i32 width_ = 0;
    i32 height_ = 0;
};

// Copies whole pixels, alpha included. GetBufferRect takes the rectangle of `buffer` at (x, y) into `packed`;
// PutBufferRect puts `packed` into `buffer` at (x, y).
void GetBufferRect(ConstSurface buffer, i32 x, i32 y, Surface packed);
void PutBufferRect(ConstSurface packed, Surface buffer, i32 x, i32 y);
// Without `useAlpha` a PutBufferRect; with it every pixel is blended by its own alpha byte, red, green and blue only.
void BlendBufferRect(ConstSurface packed, bool useAlpha, Surface buffer, i32 x, i32 y);

// How an image is laid over what lies under it; a layer carries one.
struct Composition {
    bool perPixelAlpha = false;  // The top byte of every pixel is its alpha; the key colour is not looked for.
    bool keyEnabled = true;      // Pixels of the key colour leave the buffer as it is.
    u32 keyColour = KeyColour;
    bool alphaEnabled = false;  // The whole image is blended with `alpha`.
    u32 alpha = 229;            // 0..255; 255 is opaque.
    bool smoothEdges = false;   // The outermost visible pixels of every row and column are softened.

    friend constexpr bool operator==(const Composition&, const Composition&) = default;
};

// Lays `image` onto `buffer` at (x, y); only red, green and blue of the buffer are written.
void ComposeImage(ConstSurface image, const Composition& how, Surface buffer, i32 x, i32 y);

// Box blur in place: each pixel takes the mean red, green and blue of the window around it that lies inside the
// image (an even window reaches further up and left); alpha bytes stay. EFI_OUT_OF_RESOURCES leaves it unchanged.
EFI_STATUS BoxBlur(Surface image, i32 windowWidth, i32 windowHeight);
// A 3 x 3 BoxBlur of a rectangle of the buffer.
EFI_STATUS BlurBufferRect(Surface buffer, const Rect& rect);
// Darkens the border of the opaque part of an image towards the key colour, so that it sits softly on any
// background. A pixel of the key colour or with alpha 0 is transparent and stays.
EFI_STATUS SmoothImageEdges(Surface image);

// An image of the firmware volumes, by its file's GUID, decoded from any format that the decoders take.
struct LoadedImage {
    PixelImage pixels;
    bool hasAlpha = false;  // Only a PNG carries alpha.
};
Result<LoadedImage> LoadImageByGuid(const Guid& file);
