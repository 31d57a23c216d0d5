// The string package's format: the header, the language, and the string blocks, in which ids run on from one.
#include <cstring>

#include "tests/firmware/HiiDatabase.h"

namespace hosted {

namespace {

// A bounded cursor over the package's bytes.
class Cursor {
public:
    explicit Cursor(std::span<const u8> bytes, usize at = 0) : bytes_(bytes), at_(at) {}
    bool Fits(usize size) const { return at_ <= bytes_.size() && bytes_.size() - at_ >= size; }
    std::optional<u8> U8()
    {
        if (!Fits(1))
            return std::nullopt;
        return bytes_[at_++];
    }
    std::optional<u16> U16()
    {
        if (!Fits(2))
            return std::nullopt;
        const u16 value = static_cast<u16>(bytes_[at_] | (bytes_[at_ + 1] << 8));
        at_ += 2;
        return value;
    }
    std::optional<u32> U32()
    {
        const auto low = U16();
        const auto high = U16();
        if (!low || !high)
            return std::nullopt;
        return *low | (u32{*high} << 16);
    }
    std::optional<std::u16string> Ucs2()
    {
        std::u16string text;
        for (;;) {
            const auto c = U16();
            if (!c)
                return std::nullopt;
            if (*c == 0)
                return text;
            text += static_cast<char16_t>(*c);
        }
    }
    // The compression scheme leaves ASCII as it is, which is all that packages here hold in it.
    std::optional<std::u16string> Scsu()
    {
        std::u16string text;
        for (;;) {
            const auto c = U8();
            if (!c)
                return std::nullopt;
            if (*c == 0)
                return text;
            text += static_cast<char16_t>(*c);
        }
    }
    bool Skip(usize size)
    {
        if (!Fits(size))
            return false;
        at_ += size;
        return true;
    }
    usize At() const { return at_; }

private:
    std::span<const u8> bytes_;
    usize at_;
};

void PutU16(std::vector<u8>& out, u16 value)
{
    out.push_back(static_cast<u8>(value));
    out.push_back(static_cast<u8>(value >> 8));
}

}  // namespace

std::optional<HiiDatabase::StringPackage> ParseStringPackage(std::span<const u8> bytes)
{
    if (bytes.size() < sizeof(EfiHiiStringPackageHeader))
        return std::nullopt;
    EfiHiiStringPackageHeader header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    if (header.headerSize < sizeof(header) || header.headerSize > bytes.size() ||
        header.stringInfoOffset < header.headerSize || header.stringInfoOffset > bytes.size())
        return std::nullopt;
    HiiDatabase::StringPackage package;
    std::memcpy(package.languageWindow.data(), header.languageWindow, sizeof(header.languageWindow));
    package.languageName = header.languageName;
    for (usize i = sizeof(header); i < header.headerSize && bytes[i] != 0; ++i)
        package.language += static_cast<char>(bytes[i]);

    Cursor in(bytes, header.stringInfoOffset);
    StringId next = 1;
    const auto add = [&](std::optional<std::u16string> text) {
        if (!text)
            return false;
        package.strings[next++] = std::move(*text);
        return true;
    };
    for (;;) {
        const auto type = in.U8();
        if (!type)
            return std::nullopt;
        bool ok = true;
        switch (static_cast<StringBlockType>(*type)) {
        case StringBlockType::End:
            package.lastId = static_cast<StringId>(next - 1);
            return package;
        case StringBlockType::StringScsu:
            ok = add(in.Scsu());
            break;
        case StringBlockType::StringScsuFont:
            ok = in.Skip(1) && add(in.Scsu());
            break;
        case StringBlockType::StringsScsu:
        case StringBlockType::StringsScsuFont: {
            ok = *type == static_cast<u8>(StringBlockType::StringsScsu) || in.Skip(1);
            const auto count = in.U16();
            ok = ok && count;
            for (u16 i = 0; ok && i < count.value_or(0); ++i)
                ok = add(in.Scsu());
            break;
        }
        case StringBlockType::StringUcs2:
            ok = add(in.Ucs2());
            break;
        case StringBlockType::StringUcs2Font:
            ok = in.Skip(1) && add(in.Ucs2());
            break;
        case StringBlockType::StringsUcs2:
        case StringBlockType::StringsUcs2Font: {
            ok = *type == static_cast<u8>(StringBlockType::StringsUcs2) || in.Skip(1);
            const auto count = in.U16();
            ok = ok && count;
            for (u16 i = 0; ok && i < count.value_or(0); ++i)
                ok = add(in.Ucs2());
            break;
        }
        case StringBlockType::Duplicate: {
            const auto original = in.U16();
            ok = original.has_value();
            if (ok) {
                const auto found = package.strings.find(*original);
                ok = add(found == package.strings.end() ? std::u16string() : found->second);
            }
            break;
        }
        case StringBlockType::Skip2: {
            const auto count = in.U16();
            ok = count.has_value();
            next = static_cast<StringId>(next + count.value_or(0));
            break;
        }
        case StringBlockType::Skip1: {
            const auto count = in.U8();
            ok = count.has_value();
            next = static_cast<StringId>(next + count.value_or(0));
            break;
        }
        case StringBlockType::Ext1: {
            const usize start = in.At() - 1;
            in.Skip(1);
            const auto length = in.U8();
            ok = length && *length >= 3 && in.Skip(start + *length - in.At());
            break;
        }
        case StringBlockType::Ext2: {
            const usize start = in.At() - 1;
            in.Skip(1);
            const auto length = in.U16();
            ok = length && *length >= 4 && in.Skip(start + *length - in.At());
            break;
        }
        case StringBlockType::Ext4: {
            const usize start = in.At() - 1;
            in.Skip(1);
            const auto length = in.U32();
            ok = length && *length >= 6 && in.Skip(start + *length - in.At());
            break;
        }
        default:
            return std::nullopt;
        }
        if (!ok)
            return std::nullopt;
    }
}

std::vector<u8> EncodeStringPackage(const HiiDatabase::StringPackage& package)
{
    std::vector<u8> out(sizeof(EfiHiiStringPackageHeader));
    out.insert(out.end(), package.language.begin(), package.language.end());
    out.push_back(0);
    const auto headerSize = static_cast<u32>(out.size());
    StringId next = 1;
    for (const auto& [id, text] : package.strings) {
        if (id > next) {
            // The ids between are skipped, in runs that a block can count.
            for (usize gap = id - next; gap > 0;) {
                const auto run = static_cast<u16>(std::min<usize>(gap, 0xFFFF));
                out.push_back(static_cast<u8>(StringBlockType::Skip2));
                PutU16(out, run);
                gap -= run;
            }
        }
        out.push_back(static_cast<u8>(StringBlockType::StringUcs2));
        for (const char16_t c : text)
            PutU16(out, c);
        PutU16(out, 0);
        next = static_cast<StringId>(id + 1);
    }
    if (package.lastId >= next) {
        out.push_back(static_cast<u8>(StringBlockType::Skip2));
        PutU16(out, static_cast<u16>(package.lastId - next + 1));
    }
    out.push_back(static_cast<u8>(StringBlockType::End));

    EfiHiiStringPackageHeader header{};
    header.header.length = static_cast<u32>(out.size()) & 0xFFFFFF;
    header.header.type = static_cast<u8>(HiiPackageType::Strings);
    header.headerSize = headerSize;
    header.stringInfoOffset = headerSize;
    std::memcpy(header.languageWindow, package.languageWindow.data(), sizeof(header.languageWindow));
    header.languageName = package.languageName;
    std::memcpy(out.data(), &header, sizeof(header));
    return out;
}

}  // namespace hosted
