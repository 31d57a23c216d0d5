/*
 * Checks the reading of font packages, the choice of a face for each character, and the measuring,
 * rendering, cutting and wrapping of text. Most tests use the real fonts that TextFixture loads,
 * so expected widths are not written as numbers but measured with Width and compared with each
 * other. Tests that free the fonts load them again before they go on. The tests of packages and of
 * line counting need no fonts and stand outside the fixture.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "render/GraphicsContext.h"
#include "render/text/Fonts.h"
#include "render/text/TextMeasure.h"
#include "tests/render/text/TextFixture.h"

namespace {

constexpr u16 Size = 16;

class Fonts : public TextFixture {
protected:
    static i32 Width(StringView text) { return GetStringPixelWidth(text, Size, Size); }

    // The lines of a line list.
    static std::vector<String> Lines(const LineList& list)
    {
        // Steps through the list by each line's length plus its NUL. For "one\0two\0\0" the
        // position goes 0, 4, 8, and the single NUL that closes the list is left over. A list
        // without lines is two NULs, hence the two lengths in the check below.
        std::vector<String> lines;
        usize at = 0;
        for (u16 i = 0; i < list.count; ++i) {
            const StringView line = LineAt(list.text, at);
            lines.emplace_back(line);
            at += line.size() + 1;
        }
        EXPECT_EQ(StringView(list.text).substr(at), StringView(u"\0\0", list.count == 0 ? 2 : 1));
        return lines;
    }
};

TEST(FontPackage, RecordsAreCheckedAgainstThePackage)
{
    // Builds a header of 8 bytes and, for any count but zero, one record of 12, so the font file
    // starts at 20 at the earliest. A count of 2 still writes one record. The length pads the
    // package but never cuts it.
    const auto package = [](u16 count, u32 offset, u32 size, usize length) {
        std::vector<u8> bytes{'T', 'V', 'X', 'F', 1, 0};
        const auto put = [&](auto value) {
            for (usize i = 0; i < sizeof(value); ++i)
                bytes.push_back(u8(u64(value) >> (8 * i)));
        };
        put(count);
        if (count > 0) {
            put(offset);
            put(size);
            put(u16(0));
            put(u16(0x7F));
        }
        bytes.resize(std::max(bytes.size(), length));
        return bytes;
    };
    // In the first two cases 20 + 12 just reaches the end at 32 and 20 + 13 passes it by one. In
    // the third, 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so a check on a 32-bit sum would let
    // it through. Seven bytes are less than the header.
    struct Case {
        std::vector<u8> bytes;
        EFI_STATUS status;
    } cases[] = {
        {package(1, 20, 12, 32), EFI_SUCCESS},
        {package(1, 20, 13, 32), EFI_COMPROMISED_DATA},  // The file runs past the end.
        {package(1, 0xFFFFFFF0, 0x20, 32), EFI_COMPROMISED_DATA},
        {package(0, 0, 0, 32), EFI_COMPROMISED_DATA},
        {package(2, 20, 4, 24), EFI_COMPROMISED_DATA},  // The second record is cut off.
        {std::vector<u8>(7), EFI_COMPROMISED_DATA},
    };
    for (const Case& c : cases) {
        const auto records = ReadFontPackage(c.bytes);
        EXPECT_EQ(StatusOf(records), c.status);
        // The record points into the package and is no copy, so the package's bytes must outlive
        // the records.
        if (records)
            EXPECT_EQ(records->front().file.data(), c.bytes.data() + 20);
    }
}

TEST_F(Fonts, EachScriptHasAFaceAndWhatNoRangeHoldsTakesFontZero)
{
    FontSet& fonts = *::Fonts();
    // U+E000 is a private-use character that no range claims, so it falls back to the face that
    // also serves Latin.
    EXPECT_EQ(fonts.FaceFor(u'\uE000'), fonts.FaceFor(u'A'));
    EXPECT_EQ(fonts.FaceFor(u'Ж'), fonts.FaceFor(u'A'));
    EXPECT_NE(fonts.FaceFor(u'한'), fonts.FaceFor(u'A'));
    EXPECT_NE(fonts.FaceFor(u'设'), fonts.FaceFor(u'A'));
    EXPECT_NE(fonts.FaceFor(u'设'), fonts.FaceFor(u'한'));
    // Every script of the string package has its glyphs: none of them is the font's missing-glyph box.
    for (const char16_t c : StringView(u"AñЖ한日本語简體€→")) {
        // FreeType returns glyph index 0 for a character that the face lacks.
        FT_Face face = fonts.FaceFor(c);
        EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << int(c);
        EXPECT_GT(Width(StringView(&c, 1)), 0) << int(c);
    }
}

// The key help draws its arrows at both layouts' sizes; a font whose hinting drops the thin shafts leaves only the
// heads, which read as angle brackets.
TEST_F(Fonts, HorizontalArrowsKeepTheirShaftsAtTheLayoutsSizes)
{
    for (const u16 size : {u16(16), u16(26)}) {
        for (const char16_t arrow : {u'←', u'→'}) {
            const TextImage image = *RenderString(StringView(&arrow, 1), size, size, 0xFFFFFF);
            ASSERT_GT(image.Width(), 0);
            i32 longestRun = 0;
            for (i32 y = 0; y < image.Height(); ++y) {
                i32 run = 0;
                for (i32 x = 0; x < image.Width(); ++x) {
                    // Counts neighbouring pixels that are more than half covered and starts again
                    // at each gap. A whole shaft gives one run of at least half the size, 8 pixels
                    // at 16 and 13 at 26, while a lone head stays shorter.
                    run = AlphaOf(image.pixels.View().At(x, y)) > 128 ? run + 1 : 0;
                    longestRun = std::max(longestRun, run);
                }
            }
            EXPECT_GE(longestRun, size / 2) << "size " << size << ", U+" << std::hex << int(arrow);
        }
    }
}

TEST_F(Fonts, ClosingTwiceAndMeasuringWithoutFontsIsHarmless)
{
    // The second call finds nothing left to free. Without fonts, text measures 0 and still renders
    // to an image, one without width, so callers need no special case. The fonts are then loaded
    // again to show that closing is not final.
    FreeFonts();
    FreeFonts();
    EXPECT_EQ(Width(u"abc"), 0);
    EXPECT_EQ(RenderString(u"abc", Size, Size, 0)->Width(), 0);
    EXPECT_EQ(LoadFonts(), EFI_SUCCESS);
    EXPECT_GT(Width(u"abc"), 0);
}

TEST_F(Fonts, OffsetsAndFitsFollowTheAdvances)
{
    // There is one offset more than there are characters: each holds the width of the text before
    // it, and the last the width of the whole.
    const std::vector<i32> offsets = GetGlyphOffsets(u"abc", Size, Size);
    ASSERT_EQ(offsets.size(), 4u);
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[2], Width(u"ab"));
    EXPECT_EQ(offsets[3], Width(u"abc"));
    // A width that matches exactly counts as fitting, and one pixel less loses the character. The
    // largest u64 must not turn negative or wrap on its way to the comparison.
    struct Case {
        u64 width;
        usize fit;
    } cases[] = {{u64(Width(u"ab")), 2}, {u64(Width(u"ab")) - 1, 1}, {u64(Width(u"abc")), 3}, {0, 0}, {~0ull, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(FitCharsInPixelWidth(u"abc", Size, Size, c.width), c.fit) << c.width;
}

TEST_F(Fonts, ATextCutToAWidthEndsInDotsWithinIt)
{
    EXPECT_EQ(CutToWidthWithDots(u"Hard disk", Size, Size, Width(u"Hard disk")), u"Hard disk");
    // The dots take their room from the text: where "Hard d" would fit, three letters remain
    // before them. With too little room for a letter the dots stand alone, and they are returned
    // even for a negative width.
    const i32 room = Width(u"Hard d");
    EXPECT_EQ(CutToWidthWithDots(u"Hard disk", Size, Size, room), u"Har...");
    EXPECT_EQ(CutToWidthWithDots(u"Hard disk", Size, Size, Width(u"Ha")), u"...");
    EXPECT_EQ(CutToWidthWithDots(u"Hard disk", Size, Size, -5), u"...");
}

TEST_F(Fonts, SizeZeroIsTheScreensSize)
{
    // The screen's size is set to 26 and not to 16, so that a zero taken for the tests' usual size
    // would be noticed.
    OpenScreen(1, 26);
    EXPECT_EQ(GetStringPixelWidth(u"Setup", 0, 0), GetStringPixelWidth(u"Setup", 26, 26));
    EXPECT_NE(GetStringPixelWidth(u"Setup", 0, 0), Width(u"Setup"));
    EXPECT_EQ(RenderString(u"Setup", 0, 0, 0)->Height(), RenderString(u"Setup", 26, 26, 0)->Height());
}

TEST_F(Fonts, RenderedLineReachesFromItsFirstColumnToItsLastGlyphsEdge)
{
    constexpr u32 Colour = 0x123456;
    const TextImage line = *RenderString(u"Tj ", Size, Size, Colour);
    EXPECT_EQ(line.Width(), RenderString(u"Tj", Size, Size, Colour)->Width());  // A trailing space adds nothing.
    const TextExtent extent = GetStringPixelExtent(u"Tj", Size, Size);
    EXPECT_EQ(line.Height(), extent.height);
    EXPECT_GT(line.ascent, 0);
    EXPECT_LT(line.ascent, line.Height());  // The j reaches below the baseline.
    u32 coverage = 0;
    // Each pixel carries the text colour, even where no glyph covers it; the coverage is in the
    // alpha alone.
    for (const u32 pixel : line.pixels.Pixels()) {
        EXPECT_EQ(pixel & ColourMask, Colour);
        coverage = std::max(coverage, AlphaOf(pixel));
    }
    EXPECT_EQ(coverage, 255u);

    // A glyph with a left bearing leaves its first columns empty.
    const FT_Face face = ::Fonts()->FaceFor(u'b');
    FT_Set_Pixel_Sizes(face, Size, Size);
    ASSERT_EQ(FT_Load_Char(face, u'b', FT_LOAD_RENDER), FT_Err_Ok);
    // Copied now because the face has a single glyph slot, which the next glyph loaded from it
    // overwrites.
    const i32 bearing = face->glyph->bitmap_left;
    ASSERT_GT(bearing, 0);
    const TextImage b = *RenderString(u"b", Size, Size, Colour);
    for (i32 y = 0; y < b.Height(); ++y)
        for (i32 x = 0; x < bearing; ++x)
            EXPECT_EQ(AlphaOf(b.pixels.View().At(x, y)), 0u);
}

TEST_F(Fonts, ControlCharactersTakeNoRoomAndDrawNothing)
{
    constexpr u32 Colour = 0x123456;
    const TextImage plain = *RenderString(u"Disk 0", Size, Size, Colour);
    // The control characters stand at the end, in the middle and at the start. The last literal is
    // in two parts because the D of "Disk" is a hex digit and would otherwise become part of the
    // \x01 escape.
    for (const StringView text : {u"Disk 0\r\n", u"Disk\t 0",
                                  u"\x7F\x01"
                                  u"Disk 0"}) {
        EXPECT_EQ(Width(text), Width(u"Disk 0"));
        const TextImage drawn = *RenderString(text, Size, Size, Colour);
        EXPECT_EQ(drawn.Width(), plain.Width());
        EXPECT_EQ(drawn.pixels.Pixels().size(), plain.pixels.Pixels().size());
        EXPECT_TRUE(std::ranges::equal(drawn.pixels.Pixels(), plain.pixels.Pixels()));
    }
}

TEST_F(Fonts, CachedGlyphsDrawWhatFreeTypeDrew)
{
    const StringView text = u"Grafik 그래픽 图形 Графика";
    const TextImage first = *RenderString(text, Size, Size, 0xFFFFFF);
    const i32 width = Width(text);
    // Loading the fonts anew makes the second pass start without the glyphs that the first one
    // left.
    FreeFonts();
    ASSERT_EQ(LoadFonts(), EFI_SUCCESS);
    // Measured first this time, so that rendering meets advances learnt without a bitmap.
    EXPECT_EQ(Width(text), width);
    const TextImage again = *RenderString(text, Size, Size, 0xFFFFFF);
    ASSERT_EQ(again.Width(), first.Width());
    ASSERT_EQ(again.Height(), first.Height());
    EXPECT_TRUE(std::ranges::equal(again.pixels.Pixels(), first.pixels.Pixels()));
    EXPECT_EQ(again.ascent, first.ascent);
}

TEST_F(Fonts, WrapBreaksAtSpacesAndCutsCjkOneShortOfWhatFits)
{
    const String words = u"alpha beta gamma";
    // The limit falls inside "gamma", so the break moves back to the space before it, and that
    // space belongs to neither line.
    EXPECT_EQ(Lines(WrapTextByPixels(words, Size, Size, u64(Width(u"alpha beta ga")))),
              (std::vector<String>{u"alpha beta", u"gamma"}));
    EXPECT_EQ(CountPixelWrappedLines(words, Size, Size, u64(Width(u"alpha beta ga"))), 2);

    // Eight characters without a space, in a width that holds exactly four: each line takes three,
    // which gives 3 + 3 + 2.
    const String cjk = u"设置程序设置程序";
    const u64 four = u64(Width(u"设置程序"));
    EXPECT_EQ(Lines(WrapTextByPixels(cjk, Size, Size, four)), (std::vector<String>{u"设置程", u"序设置", u"程序"}));

    // The width of 1000 leaves just the explicit breaks. CR LF is one break, a break at the end
    // opens no further line, an empty line between two breaks is kept, and an empty text has no
    // lines.
    struct Case {
        StringView text;
        std::vector<String> lines;
    } cases[] = {
        {u"one\r\ntwo", {u"one", u"two"}},
        {u"one\ntwo", {u"one", u"two"}},
        {u"one\n", {u"one"}},
        {u"a\n\nb", {u"a", u"", u"b"}},
        {u"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(WrapTextByPixels(c.text, Size, Size, 1000)), c.lines);
}

TEST_F(Fonts, WrapIntoAWidthNarrowerThanACharacterStillEnds)
{
    // Each line takes at least one character even if it does not fit, otherwise the wrapping would
    // never advance. Here the space gets a line of its own too.
    EXPECT_EQ(Lines(WrapTextByPixels(u"ab c", Size, Size, 0)), (std::vector<String>{u"a", u"b", u" ", u"c"}));
    EXPECT_EQ(CountPixelWrappedLines(u"설정", Size, Size, 1), 2);
}

TEST(TextLines, CountStopsAtTwoNulsInARow)
{
    // A line ends at a NUL or a newline. The lengths are given because a view made from the bare
    // literal would stop at its first NUL. The last case lacks the closing NUL, and the end of the
    // view ends the count instead.
    struct Case {
        StringView lines;
        u16 count;
    } cases[] = {
        {StringView(u"a\0b\0\0", 5), 2},     {StringView(u"a\nb\0\0", 5), 2},
        {StringView(u"a\0\0b\0\0", 6), 3},    // One empty line goes on...
        {StringView(u"a\0\0\0b\0\0", 7), 1},  // ...two end the list.
        {StringView(u"\0\0", 2), 0},         {StringView(u"a\0b\0", 4), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountLines(c.lines), c.count);
}

}  // namespace
