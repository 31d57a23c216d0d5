// UCS-2 and ASCII texts: conversions and numbers. What the standard's strings already do is not repeated here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/support/Bytes.h"

using String = std::u16string;
using StringView = std::u16string_view;

// Widens with sign extension, so that a byte above 0x7F becomes 0xFF80 or more.
String AsciiToUnicode(std::string_view text);
// Keeps the low byte of each character.
std::string UnicodeToAscii(StringView text);

// The text in a field of fixed size: up to its terminator, or all of the field when it has none.
String StringFromBytes(Bytes field);
std::string_view AsciiFromBytes(Bytes field);
StringView FieldText(std::span<const char16_t> field);
std::string_view FieldText(std::span<const char> field);

// Stores as much of the text as leaves room for a terminator, and zeroes the rest of the field.
void StoreText(std::span<char16_t> field, StringView text);
void StoreText(std::span<char> field, std::string_view text);

// The text's bytes with its terminator, as variables and device paths hold it.
Bytes TerminatedBytes(const String& text);
Bytes TerminatedBytes(const std::string& text);

// Overwrites a password, to the string's whole capacity, and empties it.
void WipeString(String& secret);

// Compares at most `limit` characters: 0, or the difference of the first two that differ.
int CompareStringsLimited(StringView a, StringView b, usize limit);

// These know the ASCII letters only.
constexpr char16_t ToUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

constexpr char16_t ToLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

constexpr bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool EqualsIgnoringCase(StringView a, StringView b);
std::optional<u8> HexDigitValue(char16_t c);

enum class NumberBase { Decimal, SignedDecimal, Hex };

// The number at the start of the text; 0 when there is none. Wraps at 64 bits.
u64 StrToNumber(StringView text, NumberBase base);

// "07", "12".
String FormatTwoDigits(i32 number);
