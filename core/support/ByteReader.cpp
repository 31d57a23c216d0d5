#include "core/support/ByteReader.h"

namespace {

template <typename Char>
Result<std::basic_string<Char>> ReadTerminated(ByteReader& in)
{
    const Bytes rest = in.Rest();
    for (usize at = 0; at + sizeof(Char) <= rest.size(); at += sizeof(Char)) {
        Char c;
        std::memcpy(&c, rest.data() + at, sizeof(Char));
        if (c != 0)
            continue;
        std::basic_string<Char> text(at / sizeof(Char), Char());
        std::memcpy(text.data(), rest.data(), at);
        TRY(in.Skip(at + sizeof(Char)));
        return text;
    }
    return Error(EFI_COMPROMISED_DATA);
}

}  // namespace

Result<std::u16string> ByteReader::ReadString()
{
    return ReadTerminated<char16_t>(*this);
}

Result<std::string> ByteReader::ReadAsciiString()
{
    return ReadTerminated<char>(*this);
}

EFI_STATUS ByteReader::Seek(usize position)
{
    if (position > data_.size())
        return EFI_COMPROMISED_DATA;
    position_ = position;
    return EFI_SUCCESS;
}

Result<Bytes> Slice(Bytes data, usize offset, usize size)
{
    if (offset > data.size() || size > data.size() - offset)
        return Error(EFI_COMPROMISED_DATA);
    return data.subspan(offset, size);
}
