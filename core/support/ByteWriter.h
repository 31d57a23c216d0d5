// Builds a small record or variable piece by piece; the counterpart of ByteReader.
#pragma once

#include <string_view>
#include <vector>

#include "core/support/Bytes.h"

class ByteWriter {
public:
    ByteWriter& Append(Bytes bytes);

    template <PlainValue T>
    ByteWriter& Write(T value)
    {
        return Append(BytesOf(value));
    }

    // Texts with their terminator.
    ByteWriter& WriteString(std::u16string_view text);
    ByteWriter& WriteAsciiString(std::string_view text);

    // Appends `fill` until the size is a multiple of `alignment`.
    ByteWriter& Align(usize alignment, u8 fill = 0);

    // Replaces bytes written earlier, for lengths and offsets that are known only afterwards.
    template <PlainValue T>
    void Patch(usize offset, T value)
    {
        CopyBytes(MutableBytes(data_).subspan(offset), BytesOf(value));
    }

    usize Size() const { return data_.size(); }
    Bytes View() const { return data_; }
    std::vector<u8> Take() { return std::move(data_); }

private:
    std::vector<u8> data_;
};
