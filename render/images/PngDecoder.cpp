/*
 * Decodes a PNG file into pixels in two stages. ReadChunks walks the chunks and fills a Decoding
 * with the header, the palette, the transparency keys and the image data joined into one buffer.
 * ZlibInflate then pushes the inflated bytes into a ScanLines, which cuts them into lines, undoes
 * each line's filter with the help of the line above and writes the pixels pass by pass. IsDecoded
 * has to accept the header between the two stages, since the pixel code handles just the formats
 * it lets through.
 */
#include "render/images/PngDecoder.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "core/support/ByteReader.h"
#include "render/images/Inflater.h"

namespace {

constexpr std::array<u8, 8> Signature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Packs the name in the byte order in which ReadChunk reads a type, so that the two compare as
// plain numbers: IDAT is 0x49444154. The array of five takes exactly four letters and the
// terminator.
constexpr u32 ChunkType(const char (&name)[5])
{
    return u32(u8(name[0])) << 24 | u32(u8(name[1])) << 16 | u32(u8(name[2])) << 8 | u8(name[3]);
}

enum class ColourType : u8 { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

// No grey level or sample is ever this, so a slot that keeps it makes nothing transparent.
constexpr u32 NoKey = 0x7FFFFFFF;

// Packed to match the 13 bytes in the file. ReadChunks swaps width and height; the other fields
// are single bytes. colourType comes straight from the file and may hold a value that the enum
// does not name, which IsDecoded refuses.
struct [[gnu::packed]] ImageHeader {
    u32 width;  // Big-endian, as is every number of the format.
    u32 height;
    u8 bitDepth;
    ColourType colourType;
    u8 compressionMethod;
    u8 filterMethod;
    u8 interlaceMethod;
};
static_assert(sizeof(ImageHeader) == 13);

struct PaletteEntry {
    u8 red;
    u8 green;
    u8 blue;
};

struct Chunk {
    u32 type;
    Bytes data;
};

// Fails when the length reaches past the end of the file or the CRC is cut off; that failure also
// ends the loops in ReadChunks.
Result<Chunk> ReadChunk(ByteReader& in)
{
    const u32 length = TRY(in.ReadBigEndian<u32>());
    const u32 type = TRY(in.ReadBigEndian<u32>());
    const Bytes data = TRY(in.Take(length));
    TRY(in.Skip(4));  // The CRC is not checked.
    return Chunk{type, data};
}

// Where the pixels of one Adam7 pass land: at (x * stepX + startX, y * stepY + startY).
struct Pass {
    u32 startX;
    u32 startY;
    u32 stepX;
    u32 stepY;
};
constexpr std::array<Pass, 7> Adam7{
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
constexpr Pass WholeImage{0, 0, 1, 1};

struct Decoding {
    ImageHeader header{};
    bool haveHeader = false;
    std::array<PaletteEntry, 256> palette{};
    u32 paletteCount = 0;
    std::array<u32, 3> keys{NoKey, NoKey, NoKey};
    u32 gamma = 100000;  // Parsed, and not applied.
    Buffer compressed;
};

// Reassembles the scan lines from the inflated bytes, undoes their filters and writes the pixels.
class ScanLines final : public InflateSink {
public:
    ScanLines(const Decoding& decoding, BltImage& image) : decoding_(decoding), image_(image) {}

    // Has to run before the first Write, which relies on the buffer and the line size set up here.
    EFI_STATUS Start()
    {
        const u32 bits = decoding_.header.bitDepth;
        switch (decoding_.header.colourType) {
        case ColourType::Grey:
            channels_ = 1;
            break;
        case ColourType::Rgb:
            channels_ = 3;
            break;
        case ColourType::Palette:
            channels_ = 1;
            break;
        case ColourType::GreyAlpha:
            channels_ = 2;
            break;
        case ColourType::Rgba:
            channels_ = 4;
            break;
        }
        bitsPerPixel_ = channels_ * bits;
        // The filters work on whole bytes, so pixels of 1 or 4 bits, for which the division gives
        // 0, count as one byte.
        bytesPerPixel_ = std::max<u32>(1, bitsPerPixel_ / 8);
        // No pass is wider than the image, so its full width bounds every line: ten 1-bit pixels
        // take (10 + 7) / 8 = 2 bytes. The buffer holds two such lines, each with its filter byte
        // in front.
        const usize longest = (usize(image_.width) * bitsPerPixel_ + 7) / 8;
        lines_ = TRY(Buffer::Allocate(2 * (longest + 1)));
        interlaced_ = decoding_.header.interlaceMethod != 0;
        pass_ = 0;
        StartPass();
        return EFI_SUCCESS;
    }

    // The pieces that arrive need not match the lines: each is copied up to the end of the current
    // line, and FinishLine runs as soon as that is full. filled_ is below lineSize_ at the start
    // of every turn, so the loop always moves on.
    EFI_STATUS Write(Bytes bytes) override
    {
        while (!bytes.empty()) {
            if (Done())
                return EFI_COMPROMISED_DATA;  // More data than rows.
            const usize size = std::min(bytes.size(), lineSize_ - filled_);
            std::memcpy(current_ + filled_, bytes.data(), size);
            filled_ += size;
            bytes = bytes.subspan(size);
            if (filled_ == lineSize_)
                FinishLine();
        }
        return EFI_SUCCESS;
    }

    bool Done() const { return pass_ == (interlaced_ ? Adam7.size() : 1); }

private:
    const Pass& CurrentPass() const { return interlaced_ ? Adam7[pass_] : WholeImage; }

    // Passes of an image too small to have pixels in them hold no lines at all, not even their filter bytes.
    void StartPass()
    {
        for (; !Done(); ++pass_) {
            const Pass& pass = CurrentPass();
            // Counts the columns from startX on, rounded up: at a width of 5 the second pass has
            // (5 - 4 + 7) / 8 = 1 column, at a width of 4 none. The comparison comes first because
            // the unsigned subtraction could wrap.
            passWidth_ = image_.width > pass.startX ? (image_.width - pass.startX + pass.stepX - 1) / pass.stepX : 0;
            passHeight_ = image_.height > pass.startY ? (image_.height - pass.startY + pass.stepY - 1) / pass.stepY : 0;
            if (passWidth_ != 0 && passHeight_ != 0)
                break;
        }
        row_ = 0;
        filled_ = 0;
        lineSize_ = 1 + (usize(passWidth_) * bitsPerPixel_ + 7) / 8;
        current_ = lines_.data();
        previous_ = lines_.data() + lines_.size() / 2;
        std::memset(previous_, 0, lineSize_);  // The first line of a pass has nothing above it.
    }

    void FinishLine()
    {
        // The filter is undone before the swap, since the next line is rebuilt from these finished
        // bytes. Both pointers skip the filter byte.
        Unfilter(current_[0], std::span(current_ + 1, lineSize_ - 1), previous_ + 1);
        PutPixels(current_ + 1);
        std::swap(current_, previous_);
        filled_ = 0;
        if (++row_ == passHeight_) {
            ++pass_;
            StartPass();
        }
    }

    // Adds to each byte, modulo 256, a prediction from restored neighbours: the byte `left` places
    // back in the same line and the one at the same place in `up`. The loops have to run upwards,
    // because line[i - left] must be restored before line[i] uses it. Neighbours before the start
    // of the line count as 0.
    void Unfilter(u8 filter, std::span<u8> line, const u8* up) const
    {
        const usize left = bytesPerPixel_;
        switch (filter) {
        case 1:
            for (usize i = left; i < line.size(); ++i)
                line[i] = static_cast<u8>(line[i] + line[i - left]);
            break;
        case 2:
            for (usize i = 0; i < line.size(); ++i)
                line[i] = static_cast<u8>(line[i] + up[i]);
            break;
        case 3:
            // The sum is an int and is halved before it is cut to a byte: 200 and 100 give 150.
            for (usize i = 0; i < line.size(); ++i)
                line[i] = static_cast<u8>(line[i] + ((i >= left ? line[i - left] : 0) + up[i]) / 2);
            break;
        case 4:
            for (usize i = 0; i < line.size(); ++i) {
                const int a = i >= left ? line[i - left] : 0;
                const int b = up[i];
                const int c = i >= left ? up[i - left] : 0;
                // Picks the neighbour closest to a + b - c, with ties going to a, then to b. For a
                // = 10, b = 20 and c = 15, p is 15 and the distances are 5, 5 and 0, so c is
                // added.
                const int p = a + b - c;
                const int pa = std::abs(p - a);
                const int pb = std::abs(p - b);
                const int pc = std::abs(p - c);
                line[i] = static_cast<u8>(line[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
            }
            break;
        default:
            break;  // None, and the types that the format does not define.
        }
    }

    void PutPixels(const u8* line)
    {
        const Pass& pass = CurrentPass();
        BltPixel* target = &image_.At(pass.startX, pass.startY + row_ * pass.stepY);
        const u32 step = pass.stepX;
        const auto each = [&](auto put) {
            for (u32 column = 0; column < passWidth_; ++column, target += step)
                put(*target, column);
        };
        const bool deep = decoding_.header.bitDepth == 16;
        // With the formats that IsDecoded lets through, narrow means 1 bit for grey and 4 bits for
        // a palette, and the branches below unpack just those. Allowing another depth there needs
        // new unpacking here.
        const bool narrow = decoding_.header.bitDepth < 8;
        switch (decoding_.header.colourType) {
        case ColourType::Grey:
            if (narrow) {
                each([&](BltPixel& pixel, u32 column) {
                    // The leftmost pixel is the top bit: column 10 is bit 5 of byte 1. A set bit
                    // is white.
                    const u8 grey = (line[column / 8] >> (7 - column % 8)) & 1 ? 255 : 0;
                    pixel = {grey, grey, grey, 255};
                });
            } else {
                each([&](BltPixel& pixel, u32 column) {
                    const u8 grey = line[column];
                    const bool keyed = std::ranges::find(decoding_.keys, grey) != decoding_.keys.end();
                    pixel = {grey, grey, grey, static_cast<u8>(keyed ? 0 : 255)};
                });
            }
            break;
        case ColourType::Rgb:
            if (deep)
                each([&](BltPixel& pixel, u32 column) {
                    // Samples are two bytes each, high byte first, and only the high bytes at 0, 2
                    // and 4 are kept.
                    const u8* sample = line + 6 * usize(column);
                    pixel = {sample[4], sample[2], sample[0], 255};
                });
            else
                each([&](BltPixel& pixel, u32 column) {
                    const u8* sample = line + 3 * usize(column);
                    pixel = {sample[2], sample[1], sample[0], 255};
                });
            break;
        case ColourType::Palette:
            each([&](BltPixel& pixel, u32 column) {
                const u8 index =
                    narrow ? (column % 2 == 0 ? line[column / 2] >> 4 : line[column / 2] & 0x0F) : line[column];
                if (index < decoding_.paletteCount) {
                    const PaletteEntry colour = decoding_.palette[index];
                    pixel = {colour.blue, colour.green, colour.red, 255};
                }
            });
            break;
        case ColourType::GreyAlpha:
            each([&](BltPixel& pixel, u32 column) {
                const u8* sample = line + 2 * usize(column);
                pixel = {sample[0], sample[0], sample[0], sample[1]};
            });
            break;
        case ColourType::Rgba:
            each([&](BltPixel& pixel, u32 column) {
                const u8* sample = line + 4 * usize(column);
                pixel = {sample[2], sample[1], sample[0], sample[3]};
            });
            break;
        }
    }

    const Decoding& decoding_;
    BltImage& image_;
    u32 channels_ = 0;
    u32 bitsPerPixel_ = 0;
    u32 bytesPerPixel_ = 0;
    bool interlaced_ = false;
    usize pass_ = 0;
    u32 passWidth_ = 0;
    u32 passHeight_ = 0;
    u32 row_ = 0;
    Buffer lines_;
    u8* current_ = nullptr;
    u8* previous_ = nullptr;
    usize lineSize_ = 0;
    usize filled_ = 0;
};

bool IsDecoded(const ImageHeader& header)
{
    const u8 bits = header.bitDepth;
    const bool interlaced = header.interlaceMethod != 0;
    switch (header.colourType) {
    case ColourType::Grey:
        return bits == 8 || (bits == 1 && !interlaced);
    case ColourType::Rgb:
        return bits == 8 || bits == 16;
    case ColourType::Palette:
        return bits == 8 || (bits == 4 && !interlaced);
    case ColourType::GreyAlpha:
    case ColourType::Rgba:
        return bits == 8;
    }
    return false;
}

EFI_STATUS ReadTransparency(Decoding& decoding, Bytes data)
{
    ByteReader in(data);
    switch (decoding.header.colourType) {
    case ColourType::Grey:
        decoding.keys[0] = TRY(in.ReadBigEndian<u16>());
        break;
    case ColourType::Rgb:
        for (u32& key : decoding.keys)
            key = TRY(in.ReadBigEndian<u16>());
        break;
    case ColourType::Palette:
        // The alphas of the first palette entries, which are kept and not applied.
        for (usize i = 0; i < decoding.keys.size() && i < data.size(); ++i)
            decoding.keys[i] = data[i];
        break;
    default:
        return EFI_COMPROMISED_DATA;  // An image with an alpha channel has no use for a key.
    }
    return EFI_SUCCESS;
}

// Reads the chunks up to IEND, and collects the compressed image data.
EFI_STATUS ReadChunks(Bytes png, Decoding& decoding)
{
    ByteReader in(png);
    TRY(in.Skip(Signature.size()));
    usize compressedSize = 0;
    // A first walk, on a copy of the reader, adds up the IDAT sizes and leaves `in` at the first
    // chunk. The second walk ends at the same IEND or unreadable chunk at the latest, so what it
    // copies fits the buffer.
    for (ByteReader scan = in; const auto chunk = ReadChunk(scan);) {
        if (chunk->type == ChunkType("IDAT"))
            compressedSize += chunk->data.size();
        if (chunk->type == ChunkType("IEND"))
            break;
    }
    decoding.compressed = TRY(Buffer::Allocate(compressedSize));
    usize collected = 0;
    // A file that is cut after its image data still shows; one that is cut inside it fails for want of rows.
    while (const auto chunk = ReadChunk(in)) {
        const Bytes data = chunk->data;
        if (chunk->type == ChunkType("IEND"))
            break;
        // The IDAT chunks are pieces of one zlib stream that may be split at any byte, so they are
        // joined in file order before anything is inflated.
        if (chunk->type == ChunkType("IDAT") && !data.empty()) {
            std::memcpy(decoding.compressed.data() + collected, data.data(), data.size());
            collected += data.size();
        } else if (chunk->type == ChunkType("IHDR") && data.size() >= sizeof(ImageHeader)) {
            decoding.header = TRY(ReadAt<ImageHeader>(data));
            decoding.header.width = std::byteswap(decoding.header.width);
            decoding.header.height = std::byteswap(decoding.header.height);
            decoding.haveHeader = true;
        } else if (chunk->type == ChunkType("PLTE")) {
            if (data.size() % 3 != 0)
                return EFI_COMPROMISED_DATA;
            // Entries past 256 are dropped. PutPixels compares each index with this count before
            // it uses the palette.
            decoding.paletteCount = static_cast<u32>(std::min<usize>(data.size() / 3, decoding.palette.size()));
            std::memcpy(decoding.palette.data(), data.data(), decoding.paletteCount * sizeof(PaletteEntry));
        } else if (chunk->type == ChunkType("gAMA") && data.size() >= 4) {
            decoding.gamma = TRY(ReadAt<u32>(data));
            decoding.gamma = std::byteswap(decoding.gamma);
        } else if (chunk->type == ChunkType("tRNS")) {
            TRY(ReadTransparency(decoding, data));
        }
    }
    return EFI_SUCCESS;
}

EFI_STATUS DecodePng(Bytes png, BltImage& image)
{
    if (png.size() < Signature.size() || CompareBytes(png.first(Signature.size()), Signature) != 0)
        return EFI_COMPROMISED_DATA;
    auto decoding = TRY(TryMake<Decoding>());
    TRY(ReadChunks(png, *decoding));
    const ImageHeader& header = decoding->header;
    if (!decoding->haveHeader || !IsDecoded(header) || header.width == 0 || header.height == 0)
        return EFI_UNSUPPORTED;
    // ScanLines takes its size and its pixels from the image, so this has to come before Start.
    TRY(PrepareBltImage(image, header.width, header.height));
    ScanLines lines(*decoding, image);
    TRY(lines.Start());
    TRY(ZlibInflate(decoding->compressed, lines));
    if (!lines.Done())
        return EFI_COMPROMISED_DATA;  // The stream ended before the last row.
    return EFI_SUCCESS;
}

}  // namespace

// Two failures get out: EFI_OUT_OF_RESOURCES as it is, and EFI_ABORTED for everything else, be it
// a damaged file or a format that is not decoded. In the second case image.owned is emptied, so no
// half-written pixels stay there.
EFI_STATUS ConvertPngToBlt(Bytes png, BltImage& image)
{
    image.offered = {};
    const EFI_STATUS status = DecodePng(png, image);
    if (status == EFI_OUT_OF_RESOURCES)
        return status;
    if (Failed(status)) {
        image.owned = {};
        return EFI_ABORTED;
    }
    return EFI_SUCCESS;
}
