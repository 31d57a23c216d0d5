// The one way to read bytes that come from outside: every read is checked against the end of the data, and fails with
// EFI_COMPROMISED_DATA without moving the position.
#pragma once

#include <bit>
#include <cstring>
#include <string>

#include "Result.h"
#include "core/support/Bytes.h"

class ByteReader {
public:
    explicit ByteReader(Bytes data) : data_(data) {}

    usize Position() const { return position_; }
    usize Remaining() const { return data_.size() - position_; }
    bool AtEnd() const { return Remaining() == 0; }
    Bytes Rest() const { return data_.subspan(position_); }

    Result<Bytes> Take(usize size)
    {
        if (size > Remaining())
            return Error(EFI_COMPROMISED_DATA);
        position_ += size;
        return data_.subspan(position_ - size, size);
    }

    // A little-endian number or a packed record.
    template <PlainValue T>
    Result<T> Read()
    {
        if (sizeof(T) > Remaining())
            return Error(EFI_COMPROMISED_DATA);
        T value;
        std::memcpy(static_cast<void*>(&value), data_.data() + position_, sizeof(T));
        position_ += sizeof(T);
        return value;
    }

    template <std::integral T>
    Result<T> ReadBigEndian()
    {
        return std::byteswap(TRY(Read<T>()));
    }

    // Texts up to and including their terminator, which must be there.
    Result<std::u16string> ReadString();
    Result<std::string> ReadAsciiString();

    EFI_STATUS Skip(usize size) { return StatusOf(Take(size)); }
    EFI_STATUS Seek(usize position);

private:
    Bytes data_;
    usize position_ = 0;
};

template <PlainValue T>
Result<T> ReadAt(Bytes data, usize offset = 0)
{
    ByteReader in(data);
    TRY(in.Skip(offset));
    return in.Read<T>();
}

// `data.subspan(offset, size)`, checked.
Result<Bytes> Slice(Bytes data, usize offset, usize size);
