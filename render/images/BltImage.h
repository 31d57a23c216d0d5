// The one form in which every image decoder hands back its pixels: the graphics output's pixel array, rows from the
// top, each pixel blue, green, red and a fourth byte (the alpha of a PNG, else 0).
#pragma once

#include <span>

#include "Result.h"
#include "core/support/Pool.h"

struct BltPixel {
    u8 blue;
    u8 green;
    u8 red;
    u8 reserved;  // Alpha for PNG: 0 transparent, 255 opaque.

    friend constexpr bool operator==(const BltPixel&, const BltPixel&) = default;
};
static_assert(sizeof(BltPixel) == 4);

// Kept below this many pixels, so that the byte size of an image fits 32 bits.
constexpr u64 BltPixelLimit = 0x40000000;

// A decoded image. A caller may offer a buffer of its own in `offered`: a decoder then writes there when it is large
// enough, and otherwise fails with EFI_BUFFER_TOO_SMALL, width and height telling the size that it needs. Without an
// offered buffer the decoder allocates `owned`. A buffer that the caller offered is never freed by a decoder.
struct BltImage {
    u32 width = 0;
    u32 height = 0;
    std::span<BltPixel> offered;
    PoolArray<BltPixel> owned;

    usize PixelCount() const { return usize(width) * height; }
    usize ByteSize() const { return PixelCount() * sizeof(BltPixel); }

    std::span<BltPixel> Pixels() { return Storage().first(PixelCount()); }
    std::span<const BltPixel> Pixels() const { return const_cast<BltImage*>(this)->Pixels(); }
    BltPixel& At(u32 x, u32 y) { return Pixels()[usize(y) * width + x]; }

    // The whole buffer, which may be larger than the image.
    std::span<BltPixel> Storage() { return owned.empty() ? offered : std::span<BltPixel>(owned); }
};

// Sets the size and makes room for it under the rules above: EFI_UNSUPPORTED for an image at or above the pixel
// limit, EFI_BUFFER_TOO_SMALL, EFI_OUT_OF_RESOURCES. A new buffer is zeroed, and so is an offered one unless
// `clearOffered` is false.
EFI_STATUS PrepareBltImage(BltImage& image, u64 width, u64 height, bool clearOffered = true);
