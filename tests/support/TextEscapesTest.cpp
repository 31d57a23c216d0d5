#include <gtest/gtest.h>

#include "core/support/TextEscapes.h"

namespace {

TEST(TextEscapes, ParseColorEscapeReadsUpToThreeNumbers)
{
    const struct {
        StringView text;
        std::optional<u8> first, second, last;
        usize length;
    } cases[] = {
        {u"\x1B[1;32;40mtext", 1, 32, 40, 10},  // Attribute, foreground, background.
        {u"\x1B[7m", {}, {}, 7, 4},             // A lone number is the last.
        {u"\x1B[m", {}, {}, {}, 3},             // No number at all.
        {u"\x1B[1;32m", 1, {}, 32, 7},          // With two, the second is the last.
        {u"\x1B[300m", {}, {}, 44, 6},          // Eight-bit arithmetic.
        {u"\x1B[1;2;3;45m", 1, 2, 45, 11},      // The 'm' at its last possible place.
    };
    for (const auto& c : cases) {
        const std::optional<ColorEscape> escape = ParseColorEscape(c.text);
        ASSERT_TRUE(escape) << UnicodeToAscii(c.text.substr(1));
        EXPECT_EQ(escape->first, c.first);
        EXPECT_EQ(escape->second, c.second);
        EXPECT_EQ(escape->last, c.last);
        EXPECT_EQ(escape->length, c.length);
    }
}

TEST(TextEscapes, ParseColorEscapeRefusesWhatIsNoneOrNeverCloses)
{
    const StringView cases[] = {
        u"text",
        u"\x1B",
        u"\x1B[",
        u"\x1B{1m",
        u"[1m",
        u"\x1B[1;2;3;456m",           // Closed one place too late.
        u"\x1B[12",                   // Ends before its 'm'.
        StringView(u"\x1B[1\0m", 5),  // The 'm' lies past the terminator.
    };
    for (const StringView text : cases)
        EXPECT_FALSE(ParseColorEscape(text)) << text.size();
}

TEST(TextEscapes, TheLastWellFormedColorEscapeIsHandedOn)
{
    EXPECT_EQ(FindLastAttributeEscape(u"a\x1B[1;31mb\x1B[0;37mc"), u"\x1B[0;37m");
    EXPECT_EQ(FindLastAttributeEscape(u"a\x1B[1;31mb\x1B[0;3"), u"\x1B[1;31m");
    EXPECT_EQ(FindLastAttributeEscape(u"a\x1B[1;31mb\x1B[0;37;40;1m"), u"\x1B[1;31m");
    EXPECT_EQ(FindLastAttributeEscape(StringView(u"\x1B[1m\0\x1B[2m", 9)), u"\x1B[1m");
    EXPECT_EQ(FindLastAttributeEscape(u"plain \x1B text"), u"");
}

TEST(TextEscapes, StripRemovesBothEscapesAndEndsAtOneLeftOpen)
{
    const struct {
        StringView text, plain;
    } cases[] = {
        {u"\x1B[1;31mRed\x1B[0m and \x1B{b#bold", u"Red and bold"},
        {u"a\x1B"
         u"b\x1B",
         u"a\x1B"
         u"b\x1B"},  // Other escapes are characters.
        {u"ab\x1B[1;3", u"ab"},
        {u"ab\x1B{never closed", u"ab"},
        {u"\x1B[a long one that closes in the end m!", u"!"},
        {StringView(u"ab\0\x1B[1m", 7), u"ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripTextEscapes(c.text), c.plain) << UnicodeToAscii(c.plain);
}

}  // namespace
