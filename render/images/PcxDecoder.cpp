/*
 * Turns a palette-based PCX file into blue-green-red pixels. ConvertPcxToBlt checks the 128-byte
 * header, takes the palette from the header or from the end of the file, and then decodes one
 * stored line at a time and looks up the colour of each pixel. A single RunReader serves the whole
 * image, because its position and its unfinished run carry over from line to line.
 */
#include "render/images/PcxDecoder.h"

#include <array>

#include "core/support/ByteReader.h"

namespace {

struct [[gnu::packed]] PcxHeader {
    u8 manufacturer;  // 10
    u8 version;
    u8 encoding;  // 1: run-length encoded
    u8 bitsPerPixel;
    u16 xMin;
    u16 yMin;
    u16 xMax;
    u16 yMax;
    u16 horizontalDpi;
    u16 verticalDpi;
    std::array<u8, 48> colourMap;  // 16 entries of red, green, blue
    u8 reserved;
    u8 planes;
    u16 bytesPerLine;
    u16 paletteInfo;
    u16 screenWidth;
    u16 screenHeight;
    std::array<u8, 54> filler;
};
static_assert(sizeof(PcxHeader) == 128);

constexpr usize PaletteSize = 768;

struct PaletteEntry {
    u8 red;
    u8 green;
    u8 blue;
};

// Expands the run-length code into one line after the other; a run may go on into the next line.
class RunReader {
public:
    explicit RunReader(Bytes data) : in_(data) {}

    // The bytes C5 07 stand for five bytes of 07; with lines of four bytes the fifth waits in
    // runLeft_ and runValue_ and opens the next line. A code below C0 is its own value, once.
    // Fails when the data ends before the line is full.
    EFI_STATUS ReadLine(MutableBytes line)
    {
        for (u8& byte : line) {
            if (runLeft_ == 0) {
                const u8 code = TRY(in_.Read<u8>());
                if ((code & 0xC0) == 0xC0) {
                    runLeft_ = code & 0x3F;
                    runValue_ = TRY(in_.Read<u8>());
                } else {
                    runLeft_ = 1;
                    runValue_ = code;
                }
                if (runLeft_ == 0)
                    continue;
            }
            byte = runValue_;
            --runLeft_;
        }
        return EFI_SUCCESS;
    }

private:
    ByteReader in_;
    u8 runLeft_ = 0;
    u8 runValue_ = 0;
};

}  // namespace

EFI_STATUS ConvertPcxToBlt(Bytes pcx, BltImage& image)
{
    const auto header = ReadAt<PcxHeader>(pcx);
    if (!header || header->manufacturer != 10 || header->encoding != 1)
        return EFI_UNSUPPORTED;
    // The bounds are inclusive, so 0 to 319 is a width of 320. A span of 65536 wraps to 0 and is
    // refused below.
    const u16 width = static_cast<u16>(header->xMax - header->xMin + 1);
    const u16 height = static_cast<u16>(header->yMax - header->yMin + 1);
    if (width == 0 || height == 0)
        return EFI_UNSUPPORTED;
    image.width = width;
    image.height = height;
    const u8 bits = header->bitsPerPixel;
    if (header->version != 5 || header->planes != 1 || (bits != 4 && bits != 8))
        return EFI_UNSUPPORTED;
    // Each line is stored in its bytes per line, which must hold the row's pixels.
    if (header->bytesPerLine < (usize(width) * bits + 7) / 8)
        return EFI_UNSUPPORTED;

    std::array<PaletteEntry, 256> palette{};
    Bytes encoded = pcx.subspan(sizeof(PcxHeader));
    if (bits == 8) {
        if (encoded.size() < PaletteSize)
            return EFI_UNSUPPORTED;
        // The colours of an 8-bit image are the last 768 bytes of the file; they are cut off
        // `encoded` so that no run is read from them.
        std::memcpy(palette.data(), encoded.last(PaletteSize).data(), PaletteSize);
        encoded = encoded.first(encoded.size() - PaletteSize);
    } else {
        std::memcpy(palette.data(), header->colourMap.data(), header->colourMap.size());
    }

    TRY(PrepareBltImage(image, width, height));
    auto line = TRY(Buffer::Allocate(header->bytesPerLine));
    RunReader runs(encoded);
    for (u32 y = 0; y < height; ++y) {
        if (Failed(runs.ReadLine(line.AsBytes())))
            return EFI_UNSUPPORTED;
        for (u32 x = 0; x < width; ++x) {
            // Two 4-bit pixels share a byte, the left one in the high half: 3A gives index 3, then
            // 10.
            const u8 index = bits == 8 ? line[x] : (x % 2 == 0 ? line[x / 2] >> 4 : line[x / 2] & 0x0F);
            const PaletteEntry colour = palette[index];
            image.At(x, y) = {colour.blue, colour.green, colour.red, 0};
        }
    }
    return EFI_SUCCESS;
}
