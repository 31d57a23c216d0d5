#include <gtest/gtest.h>

#include "core/support/Format.h"

namespace {

constexpr Guid GlobalVariable = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid;

struct Formatted {
    String actual;
    StringView expected;
};

void ExpectAll(std::span<const Formatted> cases)
{
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected) << "expected \"" << UnicodeToAscii(expected) << '"';
}

TEST(Format, NumbersArePaddedAndCutTo32BitsUnlessWide)
{
    const Formatted cases[] = {
        {FormatString(u"%d|%i", -5, 17), u"-5|17"},
        {FormatString(u"%5d", 42), u"   42"},
        {FormatString(u"%05x", 255), u"000ff"},
        {FormatString(u"%04d", -5), u"00-5"},
        {FormatString(u"%X", 0xBEEFu), u"BEEF"},
        {FormatString(u"%lx", 0x123456789ull), u"123456789"},
        {FormatString(u"%x", 0x123456789ull), u"23456789"},
        {FormatString(u"%d", 0xFFFFFFFFu), u"-1"},
        {FormatString(u"%ld", INT64_MIN), u"-9223372036854775808"},
        {FormatString(u"%*d", 4, 7), u"   7"},
        {FormatString(u"%*d", -4, 7), u"7"},
        {FormatString(u"%-3d", 7), u"  7"},
        {FormatString(u"Boot%04X", 0x1A), u"Boot001A"},
    };
    ExpectAll(cases);
}

TEST(Format, TextsAreNeverPaddedAndTakeEitherWidth)
{
    const Formatted cases[] = {
        {FormatString(u"%5s", u"ab"), u"ab"},
        {FormatString(u"%a/%S/%s", "one", "two", u"three"), u"one/two/three"},
        {FormatString(u"%a", "caf\xE9"), StringView(u"caf\xFFE9")},
        {FormatString(u"%c%3c", u'Z', u'!'), u"Z!"},
        {FormatString(u"%s", static_cast<const char16_t*>(nullptr)), u""},
    };
    ExpectAll(cases);
}

TEST(Format, ALetterThatIsNoDirectivePrintsAsItself)
{
    const Formatted cases[] = {
        {FormatString(u"%q", 1), u"q"},
        {FormatString(u"%05lq", 1), u"q"},  // Flag, width and size go with the directive.
        {FormatString(u"%u", 3), u"u"},
        {FormatString(u"%p%d", 7), u"p7"},  // Takes no argument.
        {FormatString(u"100%%"), u"100%"},
        {FormatString(u"50%"), u"50"},  // A directive cut short prints nothing.
        {FormatString(u"50%05l"), u"50"},
    };
    ExpectAll(cases);
}

TEST(Format, ADirectiveWithoutAFittingArgumentPrintsNothing)
{
    const Formatted cases[] = {
        {FormatString(u"[%d|%s|%g]"), u"[||]"},
        {FormatString(u"[%d|%s|%g]", u"text", 5, 6), u"[||]"},
        {FormatString(u"[%s|%d]", 5, 6), u"[|6]"},
    };
    ExpectAll(cases);
}

TEST(Format, GuidsAndStatusesPrintByName)
{
    const Formatted cases[] = {
        {FormatString(u"%G", GlobalVariable), u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
        {FormatString(u"%g", GlobalVariable), u"8be4df61-93ca-11d2-aa0d-00e098032b8c"},
        {FormatString(u"%r", EFI_NOT_FOUND), u"EFI_NOT_FOUND"},
        {FormatString(u"%r", 0x8000000000000021ull), u"Status Code(21)"},
        {FormatString(u"%5r", EFI_SUCCESS), u"EFI_SUCCESS"},
    };
    ExpectAll(cases);
}

TEST(Format, TheLimitCountsTheTerminatorAndStopsEverything)
{
    const Formatted cases[] = {
        {FormatString(4, u"%d", 12345), u"123"},
        {FormatString(1, u"abc%d", 1), u""},
        {FormatString(3, u"%c%c%c", u'a', u'b', u'c'), u"ab"},
        {FormatString(6, u"%5d", 1), u"    1"},
        {FormatString(6, u"%8d", 1), u"     "},
        {FormatString(10, u"%G", GlobalVariable), u"8BE4DF61-"},
        {FormatString(8, u"%r!", 0x8000000000000021ull), u"Status "},
        {FormatString(usize{0}, u"%s", u"unbounded"), u"unbounded"},
    };
    ExpectAll(cases);
}

TEST(Format, TheAsciiFormatterPrintsPointersAndNarrowsWideTexts)
{
    EXPECT_EQ(FormatAsciiString("%p", 0x1234ABCD5678ull), "1234ABCD5678");
    EXPECT_EQ(FormatAsciiString("%016p", 0xFFull), "00000000000000FF");
    EXPECT_EQ(FormatAsciiString("%S=%a", u"\x0141x", "y"), "Ax=y");
    EXPECT_EQ(FormatAsciiString("%c%g", 0x141, GlobalVariable), "A8be4df61-93ca-11d2-aa0d-00e098032b8c");
    EXPECT_EQ(FormatAsciiString(5, "%r", EFI_WARN_BUFFER_TOO_SMALL), "EFI_");
}

TEST(Format, StatusNamesCoverEachClassAndNothingElse)
{
    const std::pair<u64, const char*> cases[] = {
        {0, "EFI_SUCCESS"},
        {0x8000000000000001, "EFI_LOAD_ERROR"},
        {0x800000000000001E, "EFI_UNDEFINED_30"},
        {0x800000000000001F, nullptr},
        {0x8000000000000000, nullptr},
        {4, "EFI_WARN_BUFFER_TOO_SMALL"},
        {5, nullptr},
        {0xA000000000000000, "EFI_INTERRUPT_PENDING"},
        {0xA000000000000002, "EFI_NOT_AVAILABLE_YET"},
        {0xA000000000000003, nullptr},
        {0xC000000000000000, nullptr},
        {0xC000000000000002, "EFI_DBE_BOF"},
        {0x2000000000000001, "EFI_WARN_INTERRUPT_SOURCE_QUIESCED"},
        {0x2000000000000002, nullptr},
        {0xE000000000000001, nullptr},
    };
    for (const auto& [status, name] : cases) {
        const char* text = GetStatusText(static_cast<EFI_STATUS>(status));
        EXPECT_EQ(text ? std::string_view(text) : "(none)", name ? std::string_view(name) : "(none)")
            << std::hex << status;
    }
}

}  // namespace
