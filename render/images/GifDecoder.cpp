#include "render/images/GifDecoder.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/support/ByteReader.h"

namespace {

constexpr u8 ExtensionIntroducer = 0x21;
constexpr u8 GraphicControlLabel = 0xF9;
constexpr u8 ImageSeparator = 0x2C;
constexpr u8 Trailer = 0x3B;

constexpr u8 ColourTableFlag = 0x80;
constexpr u8 InterlaceFlag = 0x40;
constexpr u8 TransparencyFlag = 0x01;

constexpr u32 MaxCodeWidth = 12;
constexpr u32 MaxCodes = 1u << MaxCodeWidth;
constexpr u32 ShortestFrameDelay = 100;  // ms

struct [[gnu::packed]] ScreenDescriptor {
    std::array<char, 6> signature;
    u16 width;
    u16 height;
    u8 flags;  // Bit 7: a global colour table of 2^(n + 1) entries follows, n in bits 0-2.
    u8 backgroundIndex;
    u8 aspectRatio;
};
static_assert(sizeof(ScreenDescriptor) == 13);

struct [[gnu::packed]] GraphicControl {
    u8 blockSize;
    u8 flags;
    u16 delay;  // In hundredths of a second.
    u8 transparentIndex;
    u8 terminator;
};
static_assert(sizeof(GraphicControl) == 6);

struct [[gnu::packed]] ImageDescriptor {
    u16 left;
    u16 top;
    u16 width;
    u16 height;
    u8 flags;
};
static_assert(sizeof(ImageDescriptor) == 9);

// Interlaced frames store every eighth row from row 0, then from row 4, every fourth from row 2, every second from 1.
constexpr std::array<u32, 4> PassStart{0, 4, 2, 1};
constexpr std::array<u32, 4> PassStep{8, 8, 4, 2};

}  // namespace

void FrameRect::Include(const FrameRect& other)
{
    if (other.Empty())
        return;
    if (Empty()) {
        *this = other;
        return;
    }
    const u32 right = std::max(left + width, other.left + other.width);
    const u32 bottom = std::max(top + height, other.top + other.height);
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    width = right - left;
    height = bottom - top;
}

// The frame being decoded, and where its next pixel goes.
struct GifDecoder::Frame {
    ImageDescriptor descriptor;
    bool interlaced;
    std::optional<u8> transparentIndex;
    u32 column;
    u32 row;
    u32 pass;
};

// Takes the codes of the LZW data, least significant bit first, from the data's sub-blocks.
class GifDecoder::CodeReader {
public:
    explicit CodeReader(GifDecoder& decoder) : decoder_(decoder) {}

    // Empty once the sub-blocks have ended.
    Result<std::optional<u32>> Read(u32 width)
    {
        while (count_ < width) {
            if (blockLeft_ == 0) {
                if (ended_)
                    return std::optional<u32>();
                blockLeft_ = TRY(decoder_.ReadByte());
                if (blockLeft_ == 0) {
                    ended_ = true;
                    return std::optional<u32>();
                }
            }
            bits_ |= u32(TRY(decoder_.ReadByte())) << count_;
            count_ += 8;
            --blockLeft_;
        }
        const u32 code = bits_ & ((1u << width) - 1);
        bits_ >>= width;
        count_ -= width;
        return code;
    }

    // Skips what is left of the data, up to and including the empty sub-block that ends it.
    EFI_STATUS Finish()
    {
        if (ended_)
            return EFI_SUCCESS;
        if (blockLeft_ > decoder_.data_.size() - decoder_.position_)
            return EFI_COMPROMISED_DATA;
        decoder_.position_ += blockLeft_;
        return decoder_.SkipSubBlocks();
    }

private:
    GifDecoder& decoder_;
    u32 bits_ = 0;
    u32 count_ = 0;
    u32 blockLeft_ = 0;
    bool ended_ = false;
};

Result<u8> GifDecoder::ReadByte()
{
    if (position_ >= data_.size())
        return Error(EFI_COMPROMISED_DATA);
    return data_[position_++];
}

EFI_STATUS GifDecoder::ReadColourTable(std::array<BltPixel, 256>& table, u8 flags)
{
    const usize entries = usize(2) << (flags & 0x07);
    const Bytes colours = TRY(Slice(data_, position_, entries * 3));
    position_ += colours.size();
    for (usize i = 0; i < entries; ++i)
        table[i] = {colours[3 * i + 2], colours[3 * i + 1], colours[3 * i], 0};
    return EFI_SUCCESS;
}

EFI_STATUS GifDecoder::SkipSubBlocks()
{
    for (;;) {
        const u8 size = TRY(ReadByte());
        if (size == 0)
            return EFI_SUCCESS;
        if (size > data_.size() - position_)
            return EFI_COMPROMISED_DATA;
        position_ += size;
    }
}

EFI_STATUS GifDecoder::ReadHeader(Bytes gif)
{
    data_ = gif;
    position_ = 0;
    const auto screen = ReadAt<ScreenDescriptor>(gif);
    if (!screen)
        return EFI_COMPROMISED_DATA;
    const std::string_view signature(screen->signature.data(), screen->signature.size());
    if (signature != "GIF87a" && signature != "GIF89a")
        return EFI_UNSUPPORTED;
    position_ = sizeof(ScreenDescriptor);
    width_ = screen->width;
    height_ = screen->height;
    hasGlobalTable_ = screen->flags & ColourTableFlag;
    globalTable_.fill({});
    if (hasGlobalTable_)
        TRY(ReadColourTable(globalTable_, screen->flags));
    globalTableActive_ = true;
    return EFI_SUCCESS;
}

Result<u32> GifDecoder::DecodeFrames(BltImage& canvas)
{
    drawn_ = {};
    u32 delay = 0;
    std::optional<u8> transparentIndex;
    for (;;) {
        switch (TRY(ReadByte())) {
        case ExtensionIntroducer:
            if (TRY(ReadByte()) == GraphicControlLabel) {
                const auto control = TRY(ReadAt<GraphicControl>(data_, position_));
                position_ += sizeof(GraphicControl);
                delay = control.delay * 10u;
                transparentIndex.reset();
                if (control.flags & TransparencyFlag)
                    transparentIndex = control.transparentIndex;
            } else {
                TRY(SkipSubBlocks());
            }
            break;
        case ImageSeparator: {
            Frame frame{TRY(ReadAt<ImageDescriptor>(data_, position_)), false, transparentIndex, 0, 0, 0};
            position_ += sizeof(ImageDescriptor);
            transparentIndex.reset();  // A graphic control applies to the one frame that follows it.
            frame.interlaced = frame.descriptor.flags & InterlaceFlag;
            if (frame.descriptor.flags & ColourTableFlag) {
                TRY(ReadColourTable(localTable_, frame.descriptor.flags));
                globalTableActive_ = false;
            } else if (hasGlobalTable_) {
                globalTableActive_ = true;
            }
            TRY(DecodeImage(canvas, frame));
            if (delay != 0)
                return std::max(delay, ShortestFrameDelay);
            break;
        }
        case Trailer:
            return delay == 0 ? 0 : std::max(delay, ShortestFrameDelay);
        default:
            return Error(EFI_COMPROMISED_DATA);
        }
    }
}

EFI_STATUS GifDecoder::DecodeImage(BltImage& canvas, Frame& frame)
{
    const ImageDescriptor& where = frame.descriptor;
    const u32 right = std::min<u32>(where.left + where.width, canvas.width);
    const u32 bottom = std::min<u32>(where.top + where.height, canvas.height);
    if (where.left < right && where.top < bottom)
        drawn_.Include({where.left, where.top, right - where.left, bottom - where.top});
    frame.column = where.left;
    frame.row = where.top;
    const auto& colours = globalTableActive_ ? globalTable_ : localTable_;

    const auto put = [&](u8 index) {
        if (frame.column < right && frame.row < bottom && index != frame.transparentIndex)
            canvas.At(frame.column, frame.row) = colours[index];
        if (++frame.column < u32(where.left) + where.width)
            return;
        frame.column = where.left;
        if (!frame.interlaced) {
            ++frame.row;
            return;
        }
        frame.row += PassStep[frame.pass];
        // A pass that would start below a short frame has no rows in it.
        while (frame.row >= u32(where.top) + where.height && frame.pass + 1 < PassStart.size())
            frame.row = where.top + PassStart[++frame.pass];
    };

    const u8 minimumSize = TRY(ReadByte());
    if (minimumSize < 2 || minimumSize > 9)
        return EFI_UNSUPPORTED;
    const u32 clear = 1u << minimumSize;
    const u32 end = clear + 1;
    u32 width = minimumSize + 1;
    u32 next = clear + 2;
    constexpr u32 NoCode = MaxCodes;  // Right after a clear code, before the first index.
    u32 previous = NoCode;
    u8 first = 0;
    CodeReader codes(*this);
    for (;;) {
        const auto read = TRY(codes.Read(width));
        if (!read)
            break;  // The data ended without an end code.
        const u32 code = *read;
        if (code == end)
            break;
        if (code == clear) {
            width = minimumSize + 1;
            next = clear + 2;
            previous = NoCode;
            continue;
        }
        if (previous == NoCode) {
            if (code >= clear)
                return EFI_COMPROMISED_DATA;
            first = static_cast<u8>(code);
            put(first);
            previous = code;
            continue;
        }
        if (code > next || (code == next && next >= MaxCodes))
            return EFI_COMPROMISED_DATA;  // Neither in the dictionary nor the one entry about to be made.
        // Unwind the string onto the stack, last index first.
        usize depth = 0;
        u32 walk = code;
        if (code == next) {
            stack_[depth++] = first;
            walk = previous;
        }
        while (walk > end) {
            stack_[depth++] = suffix_[walk];
            walk = prefix_[walk];
        }
        first = static_cast<u8>(walk);
        stack_[depth++] = first;
        while (depth != 0)
            put(stack_[--depth]);
        if (next < MaxCodes) {
            prefix_[next] = static_cast<u16>(previous);
            suffix_[next] = first;
            ++next;
            if (next == (1u << width) && width < MaxCodeWidth)
                ++width;
        }
        previous = code;
    }
    return codes.Finish();
}
