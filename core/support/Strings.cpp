#include "core/support/Strings.h"

#include <algorithm>
#include <cstring>

#include "core/support/Format.h"

String AsciiToUnicode(std::string_view text)
{
    String wide(text.size(), u'\0');
    std::ranges::transform(text, wide.begin(), [](char c) { return static_cast<char16_t>(static_cast<i8>(c)); });
    return wide;
}

std::string UnicodeToAscii(StringView text)
{
    std::string narrow(text.size(), '\0');
    std::ranges::transform(text, narrow.begin(), [](char16_t c) { return static_cast<char>(c & 0xFF); });
    return narrow;
}

String StringFromBytes(Bytes field)
{
    String text;
    // The field may lie at any offset of a record, so the characters are copied rather than pointed at.
    for (usize at = 0; at + sizeof(char16_t) <= field.size(); at += sizeof(char16_t)) {
        char16_t c;
        std::memcpy(&c, field.data() + at, sizeof(c));
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

std::string_view AsciiFromBytes(Bytes field)
{
    return FieldText(std::span(reinterpret_cast<const char*>(field.data()), field.size()));
}

namespace {

template <typename Char>
std::basic_string_view<Char> TextOfField(std::span<const Char> field)
{
    const auto end = std::ranges::find(field, Char());
    return {field.data(), static_cast<usize>(end - field.begin())};
}

template <typename Char>
void StoreTextInField(std::span<Char> field, std::basic_string_view<Char> text)
{
    if (field.empty())
        return;
    const usize length = std::min(text.size(), field.size() - 1);
    std::ranges::copy(text.substr(0, length), field.begin());
    std::ranges::fill(field.subspan(length), Char());
}

}  // namespace

StringView FieldText(std::span<const char16_t> field)
{
    return TextOfField(field);
}

std::string_view FieldText(std::span<const char> field)
{
    return TextOfField(field);
}

void StoreText(std::span<char16_t> field, StringView text)
{
    StoreTextInField(field, text);
}

void StoreText(std::span<char> field, std::string_view text)
{
    StoreTextInField(field, text);
}

Bytes TerminatedBytes(const String& text)
{
    return {reinterpret_cast<const u8*>(text.c_str()), (text.size() + 1) * sizeof(char16_t)};
}

Bytes TerminatedBytes(const std::string& text)
{
    return {reinterpret_cast<const u8*>(text.c_str()), text.size() + 1};
}

void WipeString(String& secret)
{
    // The whole capacity, because an edit that shortened the text left its earlier characters behind.
    WipeBytes({reinterpret_cast<u8*>(secret.data()), secret.capacity() * sizeof(char16_t)});
    secret.clear();
}

int CompareStringsLimited(StringView a, StringView b, usize limit)
{
    // A string that ends early is compared by its terminator, as if both were read from memory.
    for (usize i = 0; i < limit; ++i) {
        const char16_t ca = i < a.size() ? a[i] : u'\0';
        const char16_t cb = i < b.size() ? b[i] : u'\0';
        if (ca != cb)
            return int{ca} - int{cb};
        if (ca == u'\0')
            break;
    }
    return 0;
}

bool EqualsIgnoringCase(StringView a, StringView b)
{
    return std::ranges::equal(a, b, [](char16_t x, char16_t y) { return ToUpper(x) == ToUpper(y); });
}

std::optional<u8> HexDigitValue(char16_t c)
{
    if (IsDigit(c))
        return static_cast<u8>(c - u'0');
    const char16_t upper = ToUpper(c);
    if (upper >= u'A' && upper <= u'F')
        return static_cast<u8>(upper - u'A' + 10);
    return std::nullopt;
}

u64 StrToNumber(StringView text, NumberBase base)
{
    const bool negative = base == NumberBase::SignedDecimal && text.starts_with(u'-');
    if (negative)
        text.remove_prefix(1);
    const u64 radix = base == NumberBase::Hex ? 16 : 10;
    u64 value = 0;
    for (const char16_t c : text) {
        const std::optional<u8> digit = HexDigitValue(c);
        if (!digit || *digit >= radix)
            break;
        value = value * radix + *digit;
    }
    return negative ? u64{0} - value : value;
}

String FormatTwoDigits(i32 number)
{
    return FormatString(10, number < 10 ? u"0%d" : u"%d", number);
}
