#include <gtest/gtest.h>

#include "core/support/ConfigHex.h"

namespace {

using ByteList = std::vector<u8>;

TEST(ConfigHex, ReadsTheLeadingDigitsAsALittleEndianNumber)
{
    struct Case {
        StringView text;
        usize digits;
        ByteList bytes;
    };
    const Case cases[] = {
        {u"123&", 3, {0x23, 0x01}},  // An odd first digit stands alone in the top byte.
        {u"00ff", 4, {0xFF, 0x00}}, {u"aBcDg1", 4, {0xCD, 0xAB}}, {u"&abc", 0, {}}, {u"", 0, {}}, {u"7", 1, {0x07}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "digits " << c.digits);
        EXPECT_EQ(CountHexDigits(c.text), c.digits);
        EXPECT_EQ(HexTextToBytes(c.text), c.bytes);
    }
}

TEST(ConfigHex, NumbersRoundTripThroughTheirText)
{
    const ByteList value{0x34, 0x12, 0x00, 0xA0};
    EXPECT_EQ(BytesToHexText(value), u"A0001234");
    EXPECT_EQ(HexTextToBytes(BytesToHexText(value)), value);
    EXPECT_EQ(ConfigValueToHex(ByteList{0x34, 0x12}), u"1234");
    EXPECT_EQ(BytesToHexText({}), u"");
}

TEST(ConfigHex, ReadsCharactersInGroupsOfFourDigitsAndDropsAnIncompleteGroup)
{
    EXPECT_EQ(HexWordsToBytes(u"0041"), (ByteList{0x41, 0x00}));
    EXPECT_EQ(HexWordsToBytes(u"0041004a&x"), (ByteList{0x41, 0x00, 0x4A, 0x00}));
    EXPECT_EQ(HexWordsToBytes(u"00410"), (ByteList{0x41, 0x00}));
    EXPECT_EQ(HexWordsToBytes(u"004"), ByteList{});
}

TEST(ConfigHex, LongValuesAreStringsOfFourDigitsACharacter)
{
    const std::u16string text = u"Torvex!";  // Seven characters and a terminator: 16 bytes.
    const Bytes bytes{reinterpret_cast<const u8*>(text.c_str()), (text.size() + 1) * 2};
    EXPECT_EQ(ConfigValueToHex(bytes), u"0054006F007200760065007800210000");
    EXPECT_EQ(HexWordsToBytes(ConfigValueToHex(bytes)), ByteList(bytes.begin(), bytes.end()));

    // Nine bytes: the last character has only its low byte, and nothing behind the data is read.
    const ByteList odd{'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e'};
    EXPECT_EQ(ConfigValueToHex(odd), u"00610062006300640065");
}

TEST(ConfigHex, HeaderElementsAreInLowerCaseAndMemoryOrder)
{
    EXPECT_EQ(BufferToConfigHex(ByteList{0x12, 0xAB}), u"12ab");
    EXPECT_EQ(UnicodeToConfigHex(u"Az"), u"0041007a");
    EXPECT_EQ(UnicodeToConfigHex(u""), u"");
}

}  // namespace
