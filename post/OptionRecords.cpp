#include "post/OptionRecords.h"

#include "core/support/ByteReader.h"

namespace {

struct [[gnu::packed]] LoadOptionHead {
    u32 attributes;
    u16 pathLength;
};
static_assert(sizeof(LoadOptionHead) == 6);

struct [[gnu::packed]] KeyOptionHead {
    u32 keyData;
    u32 bootOptionCrc;
    u16 bootOption;
};
static_assert(sizeof(KeyOptionHead) == 10);

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

std::optional<u8> HexDigit(char16_t c)
{
    c = Lower(c);
    if (c >= u'0' && c <= u'9')
        return static_cast<u8>(c - u'0');
    if (c >= u'a' && c <= u'f')
        return static_cast<u8>(c - u'a' + 10);
    return std::nullopt;
}

}  // namespace

Result<LoadOptionRecord> ReadLoadOptionRecord(u16 number, Bytes value)
{
    ByteReader in(value);
    const auto head = TRY(in.Read<LoadOptionHead>());
    LoadOptionRecord option{.number = number, .attributes = head.attributes};
    auto description = in.ReadString();
    if (!description)
        return option;
    option.description = *std::move(description);
    const auto path = in.Take(head.pathLength);
    if (!path)
        return option;
    option.devicePath.assign(path->begin(), path->end());
    const Bytes rest = in.Rest();
    option.optionalData.assign(rest.begin(), rest.end());
    return option;
}

Result<KeyOption> ReadKeyOption(Bytes value)
{
    ByteReader in(value);
    const auto head = TRY(in.Read<KeyOptionHead>());
    KeyOption option{.keyData = head.keyData, .bootOptionCrc = head.bootOptionCrc, .bootOption = head.bootOption};
    for (u32 i = 0; i < option.KeyCount(); ++i)
        option.keys.push_back(TRY(in.Read<KeyOption::Key>()));
    if (!in.AtEnd())
        return Error(EFI_COMPROMISED_DATA);
    return option;
}

std::optional<u16> OptionNumberOf(std::u16string_view name, std::u16string_view prefix)
{
    if (name.size() != prefix.size() + 4)
        return std::nullopt;
    for (usize i = 0; i < prefix.size(); ++i) {
        if (Lower(name[i]) != Lower(prefix[i]))
            return std::nullopt;
    }
    u16 number = 0;
    for (const char16_t c : name.substr(prefix.size())) {
        const auto digit = HexDigit(c);
        if (!digit)
            return std::nullopt;
        number = static_cast<u16>(number << 4 | *digit);
    }
    return number;
}
