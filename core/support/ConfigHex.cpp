#include "core/support/ConfigHex.h"

namespace {

constexpr char16_t UpperDigits[] = u"0123456789ABCDEF";
constexpr char16_t LowerDigits[] = u"0123456789abcdef";

u8 DigitAt(StringView text, usize at)
{
    return HexDigitValue(text[at]).value_or(0);
}

// Most significant digit first, `digits` of them.
void AppendHex(String& text, u64 value, usize digits, const char16_t* alphabet)
{
    for (usize shift = digits * 4; shift != 0; shift -= 4)
        text.push_back(alphabet[(value >> (shift - 4)) & 0xF]);
}

}  // namespace

usize CountHexDigits(StringView text)
{
    usize count = 0;
    while (count < text.size() && HexDigitValue(text[count]))
        ++count;
    return count;
}

std::vector<u8> HexTextToBytes(StringView text)
{
    const usize count = CountHexDigits(text);
    std::vector<u8> bytes((count + 1) / 2);
    // Counted from the last digit, so that an odd first digit stands alone in the most significant byte.
    for (usize i = 0; i < count; ++i)
        bytes[i / 2] |= static_cast<u8>(DigitAt(text, count - 1 - i) << (i % 2 * 4));
    return bytes;
}

String BytesToHexText(Bytes bytes)
{
    String text;
    text.reserve(bytes.size() * 2);
    for (usize i = bytes.size(); i-- != 0;)
        AppendHex(text, bytes[i], 2, UpperDigits);
    return text;
}

std::vector<u8> HexWordsToBytes(StringView text)
{
    const usize words = CountHexDigits(text) / 4;
    std::vector<u8> bytes;
    bytes.reserve(words * 2);
    for (usize at = 0; at < words * 4; at += 4) {
        bytes.push_back(static_cast<u8>(DigitAt(text, at + 2) << 4 | DigitAt(text, at + 3)));
        bytes.push_back(static_cast<u8>(DigitAt(text, at) << 4 | DigitAt(text, at + 1)));
    }
    return bytes;
}

String ConfigValueToHex(Bytes data)
{
    if (data.size() <= sizeof(u64))
        return BytesToHexText(data);
    // A string of odd size ends in half a character, which is taken as the low byte of one.
    String text;
    text.reserve((data.size() + 1) / 2 * 4);
    for (usize at = 0; at < data.size(); at += 2) {
        const u16 high = at + 1 < data.size() ? data[at + 1] : 0;
        AppendHex(text, static_cast<u16>(high << 8 | data[at]), 4, UpperDigits);
    }
    return text;
}

String UnicodeToConfigHex(StringView text)
{
    String hex;
    hex.reserve(text.size() * 4);
    for (const char16_t c : text)
        AppendHex(hex, c, 4, LowerDigits);
    return hex;
}

String BufferToConfigHex(Bytes bytes)
{
    String hex;
    hex.reserve(bytes.size() * 2);
    for (const u8 byte : bytes)
        AppendHex(hex, byte, 2, LowerDigits);
    return hex;
}
