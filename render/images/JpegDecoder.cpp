#include "render/images/JpegDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/support/ByteReader.h"

namespace {

enum Marker : u8 {
    StartOfFrame = 0xC0,  // Baseline; the other frame types are refused.
    DefineHuffmanTables = 0xC4,
    Restart0 = 0xD0,
    Restart7 = 0xD7,
    StartOfImage = 0xD8,
    EndOfImage = 0xD9,
    StartOfScan = 0xDA,
    DefineQuantisationTables = 0xDB,
    DefineRestartInterval = 0xDD,
    Application0 = 0xE0,  // From here on, up to 0xFE, segments that are skipped.
};

constexpr usize QuantisationTableSize = 65;  // The id byte and 64 one-byte values.

// Natural order index i holds the zigzag coefficient Zigzag[i].
constexpr std::array<u8, 64> Zigzag{0,  1,  5,  6,  14, 15, 27, 28, 2,  4,  7,  13, 16, 26, 29, 42,
                                    3,  8,  12, 17, 25, 30, 41, 43, 9,  11, 18, 24, 31, 40, 44, 53,
                                    10, 19, 23, 32, 39, 45, 52, 54, 20, 22, 33, 38, 46, 51, 55, 60,
                                    21, 34, 37, 47, 50, 56, 59, 61, 35, 36, 48, 49, 57, 58, 62, 63};

struct Headers {
    Bytes frame;  // The baseline frame header, after its length.
    std::array<Bytes, 2> quantisation;
    usize quantisationCount = 0;
    std::array<Bytes, 4> huffman;
    usize huffmanCount = 0;
    u16 restartInterval = 0;
    usize scanStart = 0;  // The coded data, after the scan header.
};

// Walks the markers up to the start of the scan.
Result<Headers> ParseHeaders(Bytes jpeg)
{
    ByteReader in(jpeg);
    if (TRY(in.ReadBigEndian<u16>()) != 0xFF00 + StartOfImage)
        return Error(EFI_UNSUPPORTED);
    Headers headers;
    for (;;) {
        if (TRY(in.Read<u8>()) != 0xFF)
            return Error(EFI_UNSUPPORTED);
        const u8 marker = TRY(in.Read<u8>());
        if (marker == StartOfImage)
            continue;
        if (marker == EndOfImage)
            return Error(EFI_UNSUPPORTED);  // No scan to decode.
        const bool known = marker == StartOfFrame || marker == DefineHuffmanTables || marker == StartOfScan ||
                           marker == DefineQuantisationTables || marker == DefineRestartInterval ||
                           (marker >= Restart0 && marker <= Restart7) || marker >= Application0;
        if (!known || marker == 0xFF)
            return Error(EFI_UNSUPPORTED);
        const u16 length = TRY(in.ReadBigEndian<u16>());
        if (length < 2)
            return Error(EFI_UNSUPPORTED);
        const Bytes segment = TRY(in.Take(length - 2));
        switch (marker) {
        case StartOfFrame:
            headers.frame = segment;
            break;
        case DefineHuffmanTables:
            if (headers.huffmanCount == headers.huffman.size())
                return Error(EFI_UNSUPPORTED);
            headers.huffman[headers.huffmanCount++] = segment;
            break;
        case DefineQuantisationTables:
            if (headers.quantisationCount == headers.quantisation.size())
                return Error(EFI_UNSUPPORTED);
            headers.quantisation[headers.quantisationCount++] = segment;
            break;
        case DefineRestartInterval:
            headers.restartInterval = TRY(ReadAt<u16>(segment));
            break;
        case StartOfScan:
            if (segment.empty() || segment[0] != 3)
                return Error(EFI_UNSUPPORTED);  // Only one scan of all three components is decoded.
            headers.restartInterval = std::byteswap(headers.restartInterval);
            headers.scanStart = in.Position();
            if (headers.frame.empty() || (headers.huffmanCount != 1 && headers.huffmanCount != 4) ||
                headers.quantisationCount == 0)
                return Error(EFI_UNSUPPORTED);
            return headers;
        default:
            break;  // Application data, comments and the like.
        }
    }
}

// A canonical Huffman code, looked up by its first bits.
class HuffmanTable {
public:
    static constexpr u32 FastBits = 9;

    // `data` starts with the 16 counts of codes of each length, followed by the symbols. Returns the size read.
    Result<usize> Build(Bytes data)
    {
        const Bytes counts = TRY(Slice(data, 0, 16));
        usize total = 0;
        for (u8 count : counts)
            total += count;
        if (total > values_.size())
            return Error(EFI_UNSUPPORTED);
        const Bytes values = TRY(Slice(data, 16, total));
        std::memcpy(values_.data(), values.data(), total);
        fast_.fill(0);
        i32 code = 0;
        i32 index = 0;
        for (u32 length = 1; length <= 16; ++length) {
            const i32 count = counts[length - 1];
            offset_[length] = index - code;
            if (code + count > (1 << length))
                return Error(EFI_UNSUPPORTED);  // More codes of this length than there are.
            for (i32 i = 0; i < count; ++i, ++code, ++index)
                if (length <= FastBits)
                    for (u32 fill = 0; fill < (1u << (FastBits - length)); ++fill)
                        fast_[(u32(code) << (FastBits - length)) | fill] =
                            static_cast<u16>(length << 8 | values_[index]);
            largest_[length] = count == 0 ? -1 : code - 1;
            code <<= 1;
        }
        return 16 + total;
    }

    // The symbol of the code that `bits` (the next 16, most significant first) start with, and its length. A code
    // that the table does not hold takes 16 bits and gives symbol 0.
    std::pair<u8, u32> Decode(u32 bits) const
    {
        const u16 fast = fast_[bits >> (16 - FastBits)];
        if (fast != 0)
            return {static_cast<u8>(fast), fast >> 8};
        for (u32 length = FastBits + 1; length <= 16; ++length) {
            const i32 code = static_cast<i32>(bits >> (16 - length));
            if (code <= largest_[length] && largest_[length] >= 0)
                return {values_[static_cast<usize>(offset_[length] + code) % values_.size()], length};
        }
        return {0, 16};
    }

private:
    std::array<u8, 256> values_{};
    std::array<u16, 1u << FastBits> fast_{};  // The code's length << 8 | its symbol; 0 for a longer code.
    std::array<i32, 17> largest_{};           // The largest code of each length, -1 for none.
    std::array<i32, 17> offset_{};            // Symbol index minus code, for each length.
};

// The coded data, most significant bit first, with its stuffed zero bytes removed. It stops at the end of the image,
// and at a restart marker where those are in use, and gives zeros from there on.
class EntropyReader {
public:
    EntropyReader(Bytes data, bool stopAtRestart) : data_(data), stopAtRestart_(stopAtRestart) {}

    u32 Peek16()
    {
        if (count_ < 16)
            Fill();
        return static_cast<u32>(bits_ >> 48);
    }

    void Consume(u32 count)
    {
        bits_ <<= count;
        count_ -= count;
        if (count_ < padding_)
            overrun_ = true;
    }

    u32 Take(u32 count)
    {
        if (count == 0)
            return 0;
        const u32 value = Peek16() >> (16 - count);
        Consume(count);
        return value;
    }

    // At a restart marker: skips it and starts on the byte behind it. Otherwise nothing changes.
    bool Restart()
    {
        if (position_ + 1 >= data_.size() || data_[position_] != 0xFF || data_[position_ + 1] < Restart0 ||
            data_[position_ + 1] > Restart7)
            return false;
        position_ += 2;
        bits_ = 0;
        count_ = 0;
        padding_ = 0;
        stopped_ = false;
        return true;
    }

    // Whether a block took bits from beyond the coded data.
    bool Overrun() const { return overrun_; }

private:
    void Fill()
    {
        while (count_ <= 56) {
            bits_ |= u64(NextByte()) << (56 - count_);
            count_ += 8;
        }
    }

    u8 NextByte()
    {
        while (!stopped_ && position_ < data_.size()) {
            const u8 byte = data_[position_];
            if (byte != 0xFF) {
                ++position_;
                return byte;
            }
            if (position_ + 1 >= data_.size())
                break;
            const u8 next = data_[position_ + 1];
            if (next == 0x00) {
                position_ += 2;
                return 0xFF;
            }
            if (next == EndOfImage || (stopAtRestart_ && next >= Restart0 && next <= Restart7)) {
                stopped_ = true;
                break;
            }
            position_ += 2;  // Any other marker inside the data is passed over.
        }
        padding_ += 8;
        return 0;
    }

    Bytes data_;
    usize position_ = 0;
    bool stopAtRestart_;
    bool stopped_ = false;
    bool overrun_ = false;
    u64 bits_ = 0;  // Left-aligned.
    u32 count_ = 0;
    u32 padding_ = 0;  // How many of the last bits in `bits_` are zeros from beyond the data.
};

// Zigzag coefficient k belongs at natural index NaturalOrder[k].
constexpr std::array<u8, 64> NaturalOrder = [] {
    std::array<u8, 64> order{};
    for (u8 i = 0; i < 64; ++i)
        order[Zigzag[i]] = i;
    return order;
}();

using Block = std::array<i16, 64>;

i32 Scale(i32 value, i32 constant)
{
    return static_cast<i32>(static_cast<u32>(value) * static_cast<u32>(constant)) >> 14;
}

// One pass of the separable inverse DCT, in fixed point with 14 fractional bits.
void Idct1D(i16* data, usize stride)
{
    const i32 x0 = data[0], x1 = data[stride], x2 = data[2 * stride], x3 = data[3 * stride];
    const i32 x4 = data[4 * stride], x5 = data[5 * stride], x6 = data[6 * stride], x7 = data[7 * stride];
    const i32 s = x3 + x1;
    const i32 a = Scale(x0, 11585);
    const i32 b = Scale(x4, 11585);
    const i32 p = a + b;
    const i32 q = a - b;
    const i32 r26 = Scale(x6 + x2, 11585);
    const i32 r53 = Scale(x5 + x3, 11585);
    const i32 r7 = Scale(x7 + x5 + s, 11585);
    const i32 u = r53 + x1;
    const i32 v = x1 - r53;
    const i32 e = Scale(r26 + x2, 8867);
    const i32 f = Scale(x2 - r26, 21407);
    const i32 g = Scale(s - r7, 21407);
    const i32 h = Scale(s + r7, 8867);
    const i32 even0 = p + e, even3 = p - e, even1 = q + f, even2 = q - f;
    const i32 odd0 = Scale(h + u, 8352);
    const i32 odd1 = Scale(g + v, 9852);
    const i32 odd2 = Scale(v - g, 14745);
    const i32 odd3 = Scale(u - h, 41990);
    data[0] = static_cast<i16>((even0 + odd0) >> 1);
    data[7 * stride] = static_cast<i16>((even0 - odd0) >> 1);
    data[stride] = static_cast<i16>((even1 + odd1) >> 1);
    data[6 * stride] = static_cast<i16>((even1 - odd1) >> 1);
    data[2 * stride] = static_cast<i16>((even2 + odd2) >> 1);
    data[5 * stride] = static_cast<i16>((even2 - odd2) >> 1);
    data[3 * stride] = static_cast<i16>((even3 + odd3) >> 1);
    data[4 * stride] = static_cast<i16>((even3 - odd3) >> 1);
}

u8 Saturate(i32 value)
{
    const u32 low = static_cast<u32>(value) & 0xFFFF;
    return low & 0x8000 ? 0 : static_cast<u8>(std::min<u32>(low, 255));
}

// The chroma's shares of red, green and blue, which the luma samples that share a chroma sample share too.
struct Chroma {
    i32 red;
    i32 green;
    i32 blue;
};

Chroma ChromaTerms(i32 cb, i32 cr)
{
    return {cr * 23400, -cb * 5638 - cr * 11700, ((cb * 5638) >> 3) + cb * 28190};
}

BltPixel YCbCrToPixel(i32 y, const Chroma& chroma)
{
    const i32 luma = y * 16384;
    return {Saturate((luma + chroma.blue) >> 14), Saturate((luma + chroma.green) >> 14),
            Saturate((luma + chroma.red) >> 14), 0};
}

class JpegDecoder {
public:
    JpegDecoder(const Headers& headers, Bytes coded, BltImage& image)
        : headers_(headers), in_(coded, headers.restartInterval != 0), image_(image)
    {
    }

    EFI_STATUS LoadTables()
    {
        for (usize i = 0; i < 2; ++i) {
            // One segment may hold both tables, one after the other.
            const Bytes table =
                headers_.quantisationCount == 1
                    ? TRY(Slice(headers_.quantisation[0], i * QuantisationTableSize, QuantisationTableSize))
                    : TRY(Slice(headers_.quantisation[i], 0, QuantisationTableSize));
            if (table[0] >= 0x10)
                return EFI_UNSUPPORTED;  // Values of 16 bits.
            if (table[0] < 2)
                std::memcpy(quantisation_[table[0]].data(), table.data() + 1, 64);
        }
        Bytes rest = headers_.huffman[0];
        for (usize i = 0; i < 4; ++i) {
            // One segment may hold all four tables.
            const Bytes segment = headers_.huffmanCount == 1 ? rest : headers_.huffman[i];
            if (segment.empty())
                return EFI_UNSUPPORTED;
            const u8 id = segment[0];
            HuffmanTable scratch;
            HuffmanTable& table = id == 0x00   ? dcTables_[0]
                                  : id == 0x01 ? dcTables_[1]
                                  : id == 0x10 ? acTables_[0]
                                  : id == 0x11 ? acTables_[1]
                                               : scratch;
            const usize size = TRY(table.Build(segment.subspan(1)));
            rest = segment.subspan(1 + size);
        }
        return EFI_SUCCESS;
    }

    // Decodes every block into the image, whose size is padded to whole blocks.
    EFI_STATUS Decode(u32 width, u32 height, bool subsampled)
    {
        const u32 mcuSize = subsampled ? 16 : 8;
        const u32 columns = (width + mcuSize - 1) / mcuSize;
        const u32 rows = (height + mcuSize - 1) / mcuSize;
        u32 decoded = 0;
        for (u32 row = 0; row < rows; ++row) {
            for (u32 column = 0; column < columns; ++column) {
                if (subsampled)
                    DecodeSubsampledMcu(column * 16, row * 16);
                else
                    DecodeFullMcu(column * 8, row * 8);
                if (in_.Overrun())
                    return EFI_UNSUPPORTED;
                ++decoded;
                if (headers_.restartInterval != 0 && decoded % headers_.restartInterval == 0 && in_.Restart())
                    predictors_.fill(0);
            }
        }
        return EFI_SUCCESS;
    }

private:
    i16 Receive(u32 size)
    {
        const u32 bits = in_.Take(size);
        if (size == 0)
            return 0;
        return static_cast<i16>(bits >> (size - 1) ? bits : bits - ((1u << size) - 1));
    }

    u8 DecodeSymbol(const HuffmanTable& table)
    {
        const auto [symbol, length] = table.Decode(in_.Peek16());
        in_.Consume(length);
        return symbol;
    }

    void DecodeBlock(Block& block, usize component, bool levelShift)
    {
        const usize tables = component == 0 ? 0 : 1;
        const auto& quantisation = quantisation_[tables];
        block.fill(0);
        const u8 dcSymbol = DecodeSymbol(dcTables_[tables]);
        predictors_[component] = static_cast<i16>(predictors_[component] + Receive(dcSymbol & 0x0F));
        block[0] = static_cast<i16>(predictors_[component] * quantisation[0]);
        bool onlyDc = true;
        for (usize k = 1; k < 64;) {
            const u8 symbol = DecodeSymbol(acTables_[tables]);
            if (symbol == 0)
                break;
            k += symbol >> 4;
            const i16 value = Receive(symbol & 0x0F);
            if (k < 64 && value != 0) {
                block[NaturalOrder[k]] = static_cast<i16>(value * quantisation[k]);
                onlyDc = false;
            }
            ++k;
        }
        if (onlyDc) {
            // Both passes then give every sample the same value; this is what they would compute.
            const i16 row = static_cast<i16>(Scale(block[0], 11585) >> 1);
            const i16 sample = static_cast<i16>((Scale(row, 11585) >> 1) + (levelShift ? 128 : 0));
            block.fill(sample);
            return;
        }
        // A row of zeros stays zeros, so only the others need the transform.
        for (usize row = 0; row < 8; ++row) {
            i16* samples = block.data() + 8 * row;
            if (std::any_of(samples, samples + 8, [](i16 sample) { return sample != 0; }))
                Idct1D(samples, 1);
        }
        for (usize column = 0; column < 8; ++column)
            Idct1D(block.data() + column, 8);
        if (levelShift)
            for (i16& sample : block)
                sample = static_cast<i16>(sample + 128);
    }

    // Every block lies inside the image, whose size is padded to whole 16 x 16 blocks.
    BltPixel* Row(u32 x, u32 y) { return &image_.At(x, y); }

    void DecodeFullMcu(u32 x, u32 y)
    {
        Block luma, cb, cr;
        DecodeBlock(luma, 0, true);
        DecodeBlock(cb, 1, false);
        DecodeBlock(cr, 2, false);
        for (u32 row = 0; row < 8; ++row) {
            BltPixel* target = Row(x, y + row);
            for (u32 column = 0; column < 8; ++column) {
                const usize i = row * 8 + column;
                target[column] = YCbCrToPixel(luma[i], ChromaTerms(cb[i], cr[i]));
            }
        }
    }

    void DecodeSubsampledMcu(u32 x, u32 y)
    {
        std::array<Block, 4> luma;  // Top left, top right, bottom left, bottom right.
        Block cb, cr;
        for (Block& block : luma)
            DecodeBlock(block, 0, true);
        DecodeBlock(cb, 1, false);
        DecodeBlock(cr, 2, false);
        for (u32 row = 0; row < 16; row += 2) {
            BltPixel* top = Row(x, y + row);
            BltPixel* bottom = Row(x, y + row + 1);
            const Block& left = luma[row / 8 * 2];
            const Block& right = luma[row / 8 * 2 + 1];
            const usize at = row % 8 * 8;
            for (u32 column = 0; column < 16; column += 2) {
                const usize chroma = row / 2 * 8 + column / 2;
                const Chroma terms = ChromaTerms(cb[chroma], cr[chroma]);
                const Block& block = column < 8 ? left : right;
                const usize sample = at + column % 8;
                top[column] = YCbCrToPixel(block[sample], terms);
                top[column + 1] = YCbCrToPixel(block[sample + 1], terms);
                bottom[column] = YCbCrToPixel(block[sample + 8], terms);
                bottom[column + 1] = YCbCrToPixel(block[sample + 9], terms);
            }
        }
    }

    const Headers& headers_;
    EntropyReader in_;
    BltImage& image_;
    std::array<std::array<u8, 64>, 2> quantisation_{};
    std::array<HuffmanTable, 2> dcTables_;
    std::array<HuffmanTable, 2> acTables_;
    std::array<i16, 3> predictors_{};
};

}  // namespace

EFI_STATUS ConvertJpegToBlt(Bytes jpeg, BltImage& image)
{
    const auto headers = ParseHeaders(jpeg);
    if (!headers)
        return EFI_UNSUPPORTED;
    // The frame header: precision, height, width, the component count, then id, sampling and table of each.
    ByteReader frame(headers->frame);
    const auto precision = frame.Read<u8>();
    const auto height = frame.ReadBigEndian<u16>();
    const auto width = frame.ReadBigEndian<u16>();
    const auto components = frame.Read<u8>();
    const auto sampling = Slice(headers->frame, 6, 9);
    if (!precision || !height || !width || !components || !sampling || *components != 3 || *height == 0 || *width == 0)
        return EFI_UNSUPPORTED;
    image.width = *width;
    image.height = *height;
    const u8 lumaSampling = (*sampling)[1];
    if ((lumaSampling != 0x11 && lumaSampling != 0x22) || (*sampling)[4] != 0x11 || (*sampling)[7] != 0x11)
        return EFI_UNSUPPORTED;

    const u32 paddedWidth = (*width + 15u) / 16 * 16;
    const u32 paddedHeight = (*height + 15u) / 16 * 16;
    TRY(PrepareBltImage(image, paddedWidth, paddedHeight));
    auto decoder = TRY(TryMake<JpegDecoder>(*headers, jpeg.subspan(headers->scanStart), image));
    TRY(decoder->LoadTables());
    TRY(decoder->Decode(*width, *height, lumaSampling == 0x22));
    decoder.reset();

    // Cut the padding off in place.
    const std::span<BltPixel> pixels = image.Storage();
    for (u32 row = 1; row < *height; ++row)
        std::memmove(&pixels[usize(row) * *width], &pixels[usize(row) * paddedWidth], usize(*width) * sizeof(BltPixel));
    image.width = *width;
    image.height = *height;
    image.owned.Truncate(image.PixelCount());
    return EFI_SUCCESS;
}
