/*
 * Checks the text handling behind the internet update: encoding a model name for the request,
 * finding a region's entry and description in the server's reply, and judging whether the offered
 * version is newer. The functions work on plain strings, so no machine or network is set up.
 */
#include <gtest/gtest.h>

#include "update/internet/UpdateDescriptor.h"

namespace {

// The China entry lists a WIN file ahead of its BIOS file and alone has a description, so taking
// the first file or staying in the first entry gives a wrong result.
constexpr std::string_view TwoRegions =
    "<Update><Bios Version=\"P1.50\" Type=\"Normal\"><File OS=\"BIOS\">/fw/N150.zip</File></Bios>"
    "<Bios Version=\"P1.60\" Type=\"China\"><Description>China build</Description>"
    "<File OS=\"WIN\">/fw/tool.exe</File><File OS=\"BIOS\">/fw/C160.zip</File></Bios></Update>";

}  // namespace

TEST(UpdateDescriptor, EncodesTheModelNameAsTheServerExpects)
{
    // A space becomes %20 and not a plus sign, hex digits are lower case, and the slash and dot of
    // a path stay as they are.
    EXPECT_EQ(UrlEncodeAscii("X Y+(Z)"), "X%20Y%2b%28Z%29");
    EXPECT_EQ(UrlEncodeAscii(""), "");
    EXPECT_EQ(UrlEncodeAscii("/a/b.zip"), "/a/b.zip");
}

TEST(UpdateDescriptor, ComparesWithoutCaseAndCountsWhatIsLeft)
{
    // The result is the number of characters left from the first difference on, and zero means
    // equal: "Normax" differs from "Normal" at the last of six, which leaves 1, and "xormal" at
    // the first, which leaves 6.
    EXPECT_EQ(CompareAsciiNoCase("<bios version=", "<Bios Version=", 14), 0u);
    EXPECT_EQ(CompareAsciiNoCase("Normax", "Normal", 6), 1u);
    EXPECT_EQ(CompareAsciiNoCase("xormal", "Normal", 6), 6u);
    // The search starts at index 2, past the match at 1, and the position found still counts from
    // the start of the text.
    EXPECT_EQ(FindAsciiNoCase("abcABC", "bc", 2), 4u);
    EXPECT_EQ(FindAsciiNoCase("ab", "abc"), std::string_view::npos);
}

TEST(UpdateDescriptor, TakesTheRegionsEntryWithItsFirstBiosFileAfterIt)
{
    struct Case {
        std::string_view reply;
        UpdateRegion region;
        std::string_view version;
        std::string_view path;
    };
    // The leading P is dropped from the version, and a version without a letter is taken too. In
    // the last row the bare "<" is enough to end the path.
    const Case cases[] = {
        {"<BIOS VERSION=\"P2.10\" TYPE=\"normal\"><FILE OS=\"BIOS\">/a.zip</FILE>", UpdateRegion::Normal, "2.10",
         "/a.zip"},
        {TwoRegions, UpdateRegion::Normal, "1.50", "/fw/N150.zip"},
        {TwoRegions, UpdateRegion::China, "1.60", "/fw/C160.zip"},
        {"<Bios Version=\"3.00\" Type=\"Normal\"><File OS=\"BIOS\">/b.zip<", UpdateRegion::Normal, "3.00", "/b.zip"},
    };
    for (const Case& c : cases) {
        const auto offer = ParseUpdateDescriptor(c.reply, c.region);
        ASSERT_TRUE(offer) << c.reply;
        EXPECT_EQ(offer->version, c.version);
        EXPECT_EQ(offer->filePath, c.path);
    }
}

TEST(UpdateDescriptor, RefusesWhatIsMissingTooLongOrNotAPath)
{
    const std::string longVersion =
        "<Bios Version=\"" + std::string(24, '1') + "\" Type=\"Normal\"><File OS=\"BIOS\">/a.zip</File>";
    // With its slash this path has 256 characters.
    const std::string longPath =
        "<Bios Version=\"1.2\" Type=\"Normal\"><File OS=\"BIOS\">/" + std::string(255, 'a') + "</File>";
    const std::string_view refused[] = {
        "",
        "<Bios Version=\"1.20\" Type=\"China\"><File OS=\"BIOS\">/a.zip</File>",  // Not this region's.
        "<Bios Version=\"1.20\" Type=\"Normal\"><File OS=\"WIN\">/a.exe</File>",  // No firmware file.
        "<Bios Version=\"1.20",                                                   // Cut inside the version.
        "<Bios Version=\"1.20\" Type=\"Normal\"><File OS=\"BIOS\">/a.zip",        // The path never ends.
        "<Bios Version=\"1.20\" Type=\"Normal\"><File OS=\"BIOS\">/a\r\nX: y.zip</File>",
        longVersion,
        longPath,
    };
    for (const std::string_view reply : refused)
        EXPECT_EQ(ParseUpdateDescriptor(reply, UpdateRegion::Normal).error(), EFI_UNSUPPORTED) << reply;
}

TEST(UpdateDescriptor, ShowsTheFirstDescriptionWhereverItStands)
{
    EXPECT_EQ(ParseUpdateDescription(TwoRegions).value(), "China build");
    // Without a closing tag the description runs to the end of the reply.
    EXPECT_EQ(ParseUpdateDescription("<description>to the end").value(), "to the end");
    EXPECT_EQ(ParseUpdateDescription("<Bios>").error(), EFI_UNSUPPORTED);
}

TEST(UpdateDescriptor, OffersOnlyANewerVersion)
{
    struct Case {
        std::string_view version;
        u8 major, minor;
        EFI_STATUS expected;
    };
    // Minor numbers compare as numbers, so 10 is newer than 5. "210" has no dot and is an error of
    // its own kind, while the missing minor of "1." counts as 0. 257 keeps 1 in its low eight
    // bits, so 257.0 equals the running 1.0 and is not offered.
    const Case cases[] = {
        {"2.10", 2, 5, EFI_SUCCESS},      {"2.10", 2, 10, EFI_UNSUPPORTED}, {"2.10", 3, 0, EFI_UNSUPPORTED},
        {"2.10", 1, 99, EFI_SUCCESS},     {"210", 1, 0, EFI_ABORTED},       {"1.", 1, 0, EFI_UNSUPPORTED},
        {"257.0", 1, 0, EFI_UNSUPPORTED},  // Each number counts by its low eight bits.
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareOfferedVersion(c.version, c.major, c.minor), c.expected) << c.version;
}
