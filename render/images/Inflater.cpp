#include "render/images/Inflater.h"

#include <array>
#include <cstring>
#include <memory>

#include "core/support/Pool.h"

namespace {

constexpr u32 MaxCodeLength = 15;
constexpr u32 LiteralCodes = 288;
constexpr u32 DistanceCodes = 32;
constexpr u32 EndOfBlock = 256;

constexpr usize History = 32768;
constexpr usize LongestMatch = 258;
// The window holds the history that a distance may reach back into and, behind it, the bytes not yet handed on.
constexpr usize WindowSize = 2 * History + LongestMatch;

constexpr std::array<u16, 29> LengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<u8, 29> LengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<u16, 30> DistanceBase{1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                           33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<u8, 30> DistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<u8, 19> CodeLengthOrder{16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Takes bits least significant first. Past the end it reads zeros, and consuming one of those is an error.
class BitReader {
public:
    explicit BitReader(Bytes data) : data_(data) {}

    void Refill()
    {
        while (count_ <= 56) {
            u64 byte = 0;
            if (position_ < data_.size())
                byte = data_[position_++];
            else
                padding_ += 8;
            bits_ |= byte << count_;
            count_ += 8;
        }
    }

    // The next `count` bits (at most 32) without taking them; Refill first.
    u32 Peek(u32 count) const { return static_cast<u32>(bits_ & ((u64(1) << count) - 1)); }

    EFI_STATUS Consume(u32 count)
    {
        bits_ >>= count;
        count_ -= count;
        return count_ < padding_ ? EFI_COMPROMISED_DATA : EFI_SUCCESS;
    }

    Result<u32> Take(u32 count)
    {
        Refill();
        const u32 value = Peek(count);
        TRY(Consume(count));
        return value;
    }

    // Drops the rest of the current byte and gives back the whole bytes that were read ahead.
    void AlignToByte()
    {
        const u32 whole = (count_ - padding_) / 8 * 8;
        position_ -= whole / 8;
        bits_ = 0;
        count_ = 0;
        padding_ = 0;
    }

    Result<Bytes> TakeBytes(usize size)
    {
        if (size > data_.size() - position_)
            return Error(EFI_COMPROMISED_DATA);
        position_ += size;
        return data_.subspan(position_ - size, size);
    }

private:
    Bytes data_;
    usize position_ = 0;
    u64 bits_ = 0;
    u32 count_ = 0;
    u32 padding_ = 0;
};

// A canonical Huffman code. Codes up to FastBits long are found with one look-up of the next bits; longer ones are
// counted out length by length.
class HuffmanCode {
public:
    static constexpr u32 FastBits = 10;

    EFI_STATUS Build(std::span<const u8> lengths)
    {
        counts_.fill(0);
        for (u8 length : lengths)
            ++counts_[length];
        counts_[0] = 0;
        i32 left = 1;
        for (u32 length = 1; length <= MaxCodeLength; ++length) {
            left = left * 2 - counts_[length];
            if (left < 0)
                return EFI_COMPROMISED_DATA;  // More codes than the lengths allow.
        }
        std::array<u16, MaxCodeLength + 2> offsets{};
        for (u32 length = 1; length <= MaxCodeLength; ++length)
            offsets[length + 1] = static_cast<u16>(offsets[length] + counts_[length]);
        for (u32 symbol = 0; symbol < lengths.size(); ++symbol)
            if (lengths[symbol] != 0)
                symbols_[offsets[lengths[symbol]]++] = static_cast<u16>(symbol);

        fast_.fill({});
        u32 code = 0;
        u32 index = 0;
        for (u32 length = 1; length <= FastBits; ++length, code <<= 1) {
            for (u32 i = 0; i < counts_[length]; ++i, ++code, ++index) {
                const u32 reversed = Reverse(code, length);
                for (u32 fill = reversed; fill < (1u << FastBits); fill += 1u << length)
                    fast_[fill] = {symbols_[index], static_cast<u16>(length)};
            }
        }
        return EFI_SUCCESS;
    }

    Result<u32> Decode(BitReader& in) const
    {
        in.Refill();
        const FastEntry entry = fast_[in.Peek(FastBits)];
        if (entry.length != 0) {
            TRY(in.Consume(entry.length));
            return entry.symbol;
        }
        // Walk the lengths: codes of one length are consecutive, and come after every shorter code.
        const u32 bits = in.Peek(MaxCodeLength);
        u32 code = 0;
        u32 first = 0;
        u32 index = 0;
        for (u32 length = 1; length <= MaxCodeLength; ++length) {
            code |= (bits >> (length - 1)) & 1;
            const u32 count = counts_[length];
            if (code - first < count) {
                TRY(in.Consume(length));
                return symbols_[index + code - first];
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return Error(EFI_COMPROMISED_DATA);  // A code that the lengths leave unused.
    }

private:
    struct FastEntry {
        u16 symbol;
        u16 length;  // 0: the code is longer
    };

    static u32 Reverse(u32 code, u32 length)
    {
        u32 reversed = 0;
        for (u32 i = 0; i < length; ++i, code >>= 1)
            reversed = (reversed << 1) | (code & 1);
        return reversed;
    }

    std::array<u16, MaxCodeLength + 1> counts_{};
    std::array<u16, LiteralCodes> symbols_{};
    std::array<FastEntry, 1u << FastBits> fast_{};
};

class Inflater {
public:
    Inflater(Bytes stream, InflateSink& sink, Buffer window) : in_(stream), sink_(sink), window_(std::move(window)) {}

    EFI_STATUS Run()
    {
        for (bool last = false; !last;) {
            last = TRY(in_.Take(1)) != 0;
            switch (TRY(in_.Take(2))) {
            case 0:
                TRY(StoredBlock());
                break;
            case 1:
                TRY(FixedCodes());
                TRY(CodedBlock());
                break;
            case 2:
                TRY(DynamicCodes());
                TRY(CodedBlock());
                break;
            default:
                return EFI_COMPROMISED_DATA;
            }
        }
        return Flush();
    }

private:
    EFI_STATUS StoredBlock()
    {
        in_.AlignToByte();
        const Bytes lengths = TRY(in_.TakeBytes(4));
        const usize length = lengths[0] | lengths[1] << 8;  // The complement that follows is not checked.
        const Bytes stored = TRY(in_.TakeBytes(length));
        for (usize done = 0; done < stored.size();) {
            TRY(MakeRoom());
            const usize size = std::min(stored.size() - done, WindowSize - end_);
            std::memcpy(window_.data() + end_, stored.data() + done, size);
            end_ += size;
            total_ += size;
            done += size;
        }
        return EFI_SUCCESS;
    }

    EFI_STATUS FixedCodes()
    {
        std::array<u8, LiteralCodes> lengths{};
        std::fill(lengths.begin(), lengths.begin() + 144, 8);
        std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
        std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
        std::fill(lengths.begin() + 280, lengths.end(), 8);
        TRY(literals_.Build(lengths));
        std::array<u8, DistanceCodes> distances;
        distances.fill(5);
        return distances_.Build(distances);
    }

    EFI_STATUS DynamicCodes()
    {
        const u32 literalCount = TRY(in_.Take(5)) + 257;
        const u32 distanceCount = TRY(in_.Take(5)) + 1;
        const u32 lengthCodeCount = TRY(in_.Take(4)) + 4;
        std::array<u8, 19> lengthCodeLengths{};
        for (u32 i = 0; i < lengthCodeCount; ++i)
            lengthCodeLengths[CodeLengthOrder[i]] = static_cast<u8>(TRY(in_.Take(3)));
        TRY(lengthCodes_.Build(lengthCodeLengths));

        std::array<u8, LiteralCodes + DistanceCodes> lengths{};
        for (u32 at = 0; at < literalCount + distanceCount;) {
            const u32 symbol = TRY(lengthCodes_.Decode(in_));
            if (symbol < 16) {
                lengths[at++] = static_cast<u8>(symbol);
                continue;
            }
            u8 repeated = 0;
            u32 times = 0;
            if (symbol == 16) {
                if (at == 0)
                    return EFI_COMPROMISED_DATA;
                repeated = lengths[at - 1];
                times = 3 + TRY(in_.Take(2));
            } else if (symbol == 17) {
                times = 3 + TRY(in_.Take(3));
            } else {
                times = 11 + TRY(in_.Take(7));
            }
            if (times > literalCount + distanceCount - at)
                return EFI_COMPROMISED_DATA;
            std::fill_n(lengths.begin() + at, times, repeated);
            at += times;
        }
        if (lengths[EndOfBlock] == 0)
            return EFI_COMPROMISED_DATA;  // A block that could never end.
        TRY(literals_.Build(std::span(lengths).first(literalCount)));
        return distances_.Build(std::span(lengths).subspan(literalCount, distanceCount));
    }

    EFI_STATUS CodedBlock()
    {
        for (;;) {
            const u32 symbol = TRY(literals_.Decode(in_));
            if (symbol < EndOfBlock) {
                TRY(MakeRoom());
                window_[end_++] = static_cast<u8>(symbol);
                ++total_;
                continue;
            }
            if (symbol == EndOfBlock)
                return EFI_SUCCESS;
            const u32 lengthCode = symbol - 257;
            if (lengthCode >= LengthBase.size())
                continue;  // The two codes that the format reserves mean nothing.
            const usize length = LengthBase[lengthCode] + TRY(in_.Take(LengthExtra[lengthCode]));
            const u32 distanceCode = TRY(distances_.Decode(in_));
            if (distanceCode >= DistanceBase.size())
                return EFI_COMPROMISED_DATA;
            const usize distance = DistanceBase[distanceCode] + TRY(in_.Take(DistanceExtra[distanceCode]));
            if (distance > total_)
                return EFI_COMPROMISED_DATA;  // Back before the first byte.
            TRY(MakeRoom());
            u8* to = window_.data() + end_;
            const u8* from = to - distance;
            for (usize i = 0; i < length; ++i)
                to[i] = from[i];  // Overlapping copies repeat the last bytes, as they must.
            end_ += length;
            total_ += length;
        }
    }

    // Keeps room for one longest match: hands on what is pending and slides the window.
    EFI_STATUS MakeRoom()
    {
        if (end_ + LongestMatch <= WindowSize)
            return EFI_SUCCESS;
        TRY(Flush());
        std::memmove(window_.data(), window_.data() + end_ - History, History);
        end_ = History;
        flushed_ = History;
        return EFI_SUCCESS;
    }

    EFI_STATUS Flush()
    {
        if (end_ == flushed_)
            return EFI_SUCCESS;
        const Bytes pending(window_.data() + flushed_, end_ - flushed_);
        flushed_ = end_;
        return sink_.Write(pending);
    }

    BitReader in_;
    InflateSink& sink_;
    Buffer window_;
    usize end_ = 0;      // Where the next byte goes.
    usize flushed_ = 0;  // What lies before this has been handed on.
    usize total_ = 0;
    HuffmanCode literals_;
    HuffmanCode distances_;
    HuffmanCode lengthCodes_;
};

}  // namespace

EFI_STATUS ZlibInflate(Bytes stream, InflateSink& sink)
{
    if (stream.size() < 2)
        return EFI_COMPROMISED_DATA;
    const u8 method = stream[0] & 0x0F;
    const bool presetDictionary = stream[1] & 0x20;
    if (method != 8 || presetDictionary)
        return EFI_UNSUPPORTED;
    auto window = TRY(Buffer::AllocateUninitialized(WindowSize));
    auto inflater = TRY(TryMake<Inflater>(stream.subspan(2), sink, std::move(window)));
    return inflater->Run();
}
