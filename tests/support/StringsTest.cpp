#include <array>
#include <gtest/gtest.h>

#include "core/support/Strings.h"

namespace {

TEST(Strings, ConversionsWidenWithSignAndNarrowToTheLowByte)
{
    EXPECT_EQ(AsciiToUnicode("A\x7F\x80\xFF"), StringView(u"A\x7F\xFF80\xFFFF"));
    EXPECT_EQ(UnicodeToAscii(u"A\x0142\xFFFF"), "AB\xFF");
}

TEST(Strings, CompareStringsLimitedStopsAtTheLimitAndAtTheShorterText)
{
    const struct {
        StringView a, b;
        usize limit;
        int result;
    } cases[] = {
        {u"abc", u"abd", 2, 0},
        {u"abc", u"abd", 3, 'c' - 'd'},
        {u"abc", u"abd", 0, 0},
        {u"ab", u"abc", 9, -'c'},
        {u"abc", u"ab", 9, 'c'},
        {u"ab", u"ab", 9, 0},
        {u"\xFFFF", u"\x0001", 1, 0xFFFE},  // The characters are unsigned.
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareStringsLimited(c.a, c.b, c.limit), c.result) << UnicodeToAscii(c.a) << " " << c.limit;
}

TEST(Strings, StrToNumberReadsTheLeadingDigitsOfItsBase)
{
    const struct {
        StringView text;
        NumberBase base;
        u64 value;
    } cases[] = {
        {u"-12", NumberBase::SignedDecimal, static_cast<u64>(-12)},
        {u"-12", NumberBase::Decimal, 0},
        {u"0042x", NumberBase::Decimal, 42},
        {u"1aF9z", NumberBase::Hex, 0x1AF9},
        {u"1aF9z", NumberBase::Decimal, 1},
        {u"18446744073709551617", NumberBase::Decimal, 1},  // Wraps at 64 bits.
        {u"", NumberBase::SignedDecimal, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToNumber(c.text, c.base), c.value) << UnicodeToAscii(c.text);
}

TEST(Strings, FormatTwoDigitsPadsOnlyBelowTen)
{
    EXPECT_EQ(FormatTwoDigits(7), u"07");
    EXPECT_EQ(FormatTwoDigits(0), u"00");
    EXPECT_EQ(FormatTwoDigits(12), u"12");
    EXPECT_EQ(FormatTwoDigits(2026), u"2026");
}

TEST(Strings, FieldsHoldTextUpToATerminatorOrTheirEnd)
{
    std::array<char16_t, 4> field{u'x', u'x', u'x', u'x'};
    StoreText(field, u"abcdef");
    EXPECT_EQ(field, (std::array<char16_t, 4>{u'a', u'b', u'c', 0}));
    EXPECT_EQ(FieldText(std::span<const char16_t>(field)), u"abc");
    StoreText(field, u"z");
    EXPECT_EQ(field, (std::array<char16_t, 4>{u'z', 0, 0, 0}));

    constexpr std::array<char, 3> full{'a', 'b', 'c'};
    EXPECT_EQ(FieldText(std::span<const char>(full)), "abc");

    // A text at an odd offset of a record, and one that fills its field.
    constexpr std::array<u8, 7> record{0xEE, 'h', 0, 'i', 0, 0, 0};
    EXPECT_EQ(StringFromBytes(Bytes(record).subspan(1)), u"hi");
    EXPECT_EQ(StringFromBytes(Bytes(record).subspan(1, 4)), u"hi");
    EXPECT_EQ(StringFromBytes(Bytes(record).subspan(1, 3)), u"h");
    EXPECT_EQ(AsciiFromBytes(Bytes(record).subspan(1)), "h");
}

TEST(Strings, TerminatedBytesIncludeTheTerminator)
{
    const String text = u"ab";
    const Bytes bytes = TerminatedBytes(text);
    EXPECT_EQ(bytes.size(), 6u);
    EXPECT_EQ(bytes[4] | bytes[5], 0);
    EXPECT_EQ(TerminatedBytes(std::string("ab")).size(), 3u);
}

TEST(Strings, WipeStringClearsEveryCharacterTheBufferEverHeld)
{
    String secret = u"a long secret password";
    secret.resize(3);  // An edit that shortened it leaves the rest in the buffer.
    const char16_t* buffer = secret.data();
    const usize capacity = secret.capacity();
    WipeString(secret);
    EXPECT_TRUE(secret.empty());
    ASSERT_EQ(secret.data(), buffer);
    for (usize i = 0; i < capacity; ++i)
        EXPECT_EQ(buffer[i], 0) << i;
}

TEST(Strings, CaseAndDigitsKnowOnlyAscii)
{
    EXPECT_TRUE(EqualsIgnoringCase(u"PlatformLang", u"PLATFORMlang"));
    EXPECT_FALSE(EqualsIgnoringCase(u"\x00E9", u"\x00C9"));
    EXPECT_FALSE(EqualsIgnoringCase(u"ab", u"abc"));
    EXPECT_EQ(HexDigitValue(u'f'), 15);
    EXPECT_EQ(HexDigitValue(u'G'), std::nullopt);
}

}  // namespace
