/*
 * Turns an uncompressed BMP into the pixel array of a BltImage. The header is checked first, then
 * PrepareBltImage provides the storage, and the rows are copied in reverse order, through the
 * colour table for up to 8 bits a pixel.
 */
#include "render/images/BmpDecoder.h"

#include <array>

#include "core/support/ByteReader.h"

namespace {

// Packed because fileSize follows the two signature bytes directly, at offset 2.
struct [[gnu::packed]] BmpHeader {
    std::array<char, 2> signature;  // "BM"
    u32 fileSize;
    u32 reserved;
    u32 pixelOffset;
    // The information header, of which the first 40 bytes are common to every version.
    u32 headerSize;
    u32 width;
    u32 height;  // Rows are stored bottom-up; a negative height reads as too large.
    u16 planes;
    u16 bitsPerPixel;
    u32 compression;
    u32 imageSize;
    u32 xPixelsPerMetre;
    u32 yPixelsPerMetre;
    u32 coloursUsed;
    u32 importantColours;
};
static_assert(sizeof(BmpHeader) == 54);

constexpr usize FileHeaderSize = 14;

struct PaletteEntry {
    u8 blue;
    u8 green;
    u8 red;
    u8 reserved;
};

}  // namespace

EFI_STATUS ConvertBmpToBlt(Bytes bmp, BltImage& image)
{
    const auto header = ReadAt<BmpHeader>(bmp);
    if (!header || header->signature != std::array{'B', 'M'} || header->compression != 0)
        return EFI_UNSUPPORTED;
    const u32 bits = header->bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return EFI_UNSUPPORTED;
    // The buffer is not cleared because the loop below writes blue, green and red of every pixel.
    TRY(PrepareBltImage(image, header->width, header->height, false));
    if (image.PixelCount() == 0)
        return EFI_SUCCESS;

    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits and take 16 bytes.
    const u64 rowSize = (u64(image.width) * bits + 31) / 32 * 4;
    const auto rows = Slice(bmp, header->pixelOffset, rowSize * image.height);
    if (!rows)
        return EFI_UNSUPPORTED;

    // The colour table lies between the information header, whatever its version, and the pixels. Entries that the
    // file does not hold are black.
    std::array<PaletteEntry, 256> palette{};
    const u64 tableStart = FileHeaderSize + u64(header->headerSize);
    // The slice above has shown that the file reaches past pixelOffset, so a table ending there
    // can be copied. With a 40-byte header and pixels at 62, it starts at 54 and holds 2 entries.
    if (bits <= 8 && tableStart < header->pixelOffset) {
        const u64 entries = std::min<u64>((header->pixelOffset - tableStart) / 4, u64(1) << bits);
        std::memcpy(palette.data(), bmp.data() + tableStart, entries * sizeof(PaletteEntry));
    }

    for (u32 row = 0; row < image.height; ++row) {
        const u8* source = rows->data() + row * rowSize;
        BltPixel* target = &image.At(0, image.height - 1 - row);
        for (u32 x = 0; x < image.width; ++x, ++target) {
            u8 index = 0;
            switch (bits) {
            case 1:
                // The leftmost pixel is in the highest bit.
                index = (source[x / 8] >> (7 - x % 8)) & 1;
                break;
            case 4:
                index = x % 2 == 0 ? source[x / 2] >> 4 : source[x / 2] & 0x0F;
                break;
            case 8:
                index = source[x];
                break;
            default: {
                const u8* pixel = source + x * (bits / 8);
                target->blue = pixel[0];
                target->green = pixel[1];
                target->red = pixel[2];
                continue;
            }
            }
            target->blue = palette[index].blue;
            target->green = palette[index].green;
            target->red = palette[index].red;
        }
    }
    return EFI_SUCCESS;
}
