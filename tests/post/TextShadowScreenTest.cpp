#include <gtest/gtest.h>

#include "core/support/TextColumns.h"
#include "post/TextShadowScreen.h"
#include "tests/firmware/Machine.h"

namespace {

// The shadow screen at the size of the hosted console, so that what it flushes can be read back row by row.
class ShadowScreenTest : public testing::Test {
protected:
    ShadowScreenTest()
    {
        machine_.Attach();
        FreeGlyphWidths();
        SetTextSize(machine_.Text().Rows(), machine_.Text().Columns());
        EXPECT_EQ(CreateShadowScreens(), EFI_SUCCESS);
        ShadowScreen().messages = {};
    }
    ~ShadowScreenTest() override
    {
        ShadowScreen().drawn.reset();
        ShadowScreen().onScreen.reset();
        ShadowScreen().firstDirtyRow = ShadowScreen().lastDirtyRow = CleanRow;
        FreeGlyphWidths();
    }

    void Flush(usize first, usize last)
    {
        MarkShadowRowsDirty(first, last);
        FlushShadowScreen();
    }
    // What a flush sent to the console.
    std::u16string Written(const std::function<void()>& flush)
    {
        const usize before = machine_.Text().Transcript().size();
        flush();
        return machine_.Text().Transcript().substr(before);
    }

    Machine machine_;
};

TEST_F(ShadowScreenTest, FlushSendsOnlyTheChangedCells)
{
    DrawStringAt(3, 2, u"Press DEL to enter setup", 0x0F);
    Flush(0, 4);
    EXPECT_EQ(machine_.Text().Row(2), u"   Press DEL to enter setup");
    EXPECT_EQ(machine_.Text().AttributeAt(3, 2), 0x0Fu);

    DrawStringAt(3, 2, u"Press DEL to enter setup", 0x0F);
    EXPECT_EQ(Written([&] { Flush(0, 4); }), u"");
}

TEST_F(ShadowScreenTest, ALongRunIsCutDownToItsChangedPart)
{
    const struct {
        usize run;
        usize changed;
        usize writtenFrom, writtenTo;
    } cases[] = {
        {40, 30, 30, 40},  // The unchanged head is skipped.
        {40, 5, 0, 6},     // The unchanged tail is not written.
        {12, 0, 0, 1},
        {11, 1, 0, 11},  // Ten unchanged cells behind it are cheaper to write than to skip.
    };
    for (const auto& c : cases) {
        // A run of its own attribute, followed by unchanged cells of another, which are not written.
        String row(c.run, u'a');
        for (usize i = 0; i < c.run; ++i)
            row[i] = static_cast<char16_t>(u'a' + i % 26);
        ClearShadowScreen(0x07);
        DrawStringAt(0, 5, row, 0x1F);
        Flush(5, 5);
        row[c.changed] = u'#';
        DrawStringAt(0, 5, row, 0x1F);
        EXPECT_EQ(Written([&] { Flush(5, 5); }), row.substr(c.writtenFrom, c.writtenTo - c.writtenFrom))
            << c.run << " cells, changed at " << c.changed;
        EXPECT_EQ(machine_.Text().Row(5), row);
    }
}

TEST_F(ShadowScreenTest, TheBottomRightCellIsNeverWrittenSoTheConsoleDoesNotScroll)
{
    const usize rows = TextSize().rows;
    const usize columns = TextSize().columns;
    DrawStringAt(0, 0, u"top line", 0x07);
    DrawStringAt(0, rows - 1, String(columns, u'x'), 0x07);
    Flush(0, rows - 1);
    EXPECT_EQ(machine_.Text().Row(0), u"top line");
    EXPECT_EQ(machine_.Text().Row(rows - 1), String(columns - 1, u'x'));

    // Without memory for a line the slow flush writes cell by cell, and leaves that cell alone as well.
    ClearShadowScreen(0x07);
    DrawStringAt(0, 0, u"slow", 0x07);
    DrawStringAt(0, rows - 1, String(columns, u'y'), 0x07);
    machine_.Pool().FailNext(1);
    Flush(0, rows - 1);
    EXPECT_EQ(machine_.Text().Row(0), u"slow");
    EXPECT_EQ(machine_.Text().Row(rows - 1), String(columns - 1, u'y'));
}

TEST_F(ShadowScreenTest, ColourEscapesChooseTheAttributeOfWhatFollows)
{
    DrawStringAt(0, 1, u"a\x1B[1;33;44mX\xFFF0Y\x1B{B12;3#Z", 0x07);
    Flush(1, 1);
    EXPECT_EQ(machine_.Text().Row(1), u"aXYZ");
    EXPECT_EQ(machine_.Text().AttributeAt(0, 1), 0x07u);
    EXPECT_EQ(machine_.Text().AttributeAt(1, 1), 0x1Eu);  // Bright yellow on blue.
    EXPECT_EQ(machine_.Text().AttributeAt(3, 1), 0x1Eu);

    u8 code = 0;
    std::array<u32, 3> values{};
    EXPECT_EQ(ParseBraceEscape(u"\x1B{B12;3#Z", code, values), 7u);
    EXPECT_EQ(code, 'B');
    EXPECT_EQ(values, (std::array<u32, 3>{12, 3, 0}));
    // More fields than room: the rest is not written.
    std::array<u32, 1> one{};
    EXPECT_EQ(ParseBraceEscape(u"\x1B{B1;2;3#", code, one), 8u);
    EXPECT_EQ(one[0], 1u);
}

TEST_F(ShadowScreenTest, WrapTextBreaksAtBlanksAndCarriesTheColourOn)
{
    const struct {
        StringView text;
        usize width;
        StringView wrapped;
        usize lines;
    } cases[] = {
        {u"alpha beta gamma", 11, u"alpha beta\ngamma\n", 2},
        {u"one\r\ntwo\rthree\nfour", 20, u"one\ntwo\nthree\nfour\n", 4},
        {u"abcdef", 4, u"abcd\nef\n", 2},  // No blank: cut where it no longer fits.
        {u"abc", 0, u"a\nb\nc\n", 3},      // Nothing fits: one character a line, and no end of lines.
        {u"\x1B[31mred text here", 9, u"\x1B[31mred text\n\x1B[31mhere\n", 2},
        {u"", 10, u"", 0},
    };
    for (const auto& c : cases) {
        usize lines = 99;
        const Result<String> wrapped = WrapText(c.text, c.width, lines);
        ASSERT_TRUE(wrapped);
        EXPECT_EQ(*wrapped, c.wrapped) << UnicodeToAscii(c.text);
        EXPECT_EQ(lines, c.lines) << UnicodeToAscii(c.text);
    }
}

TEST_F(ShadowScreenTest, BoxFrameStandsAtColumnSeventeen)
{
    DrawTextBoxFrame(2, 5, 3);
    DrawTextBoxFrame(8, 2, 2);
    Flush(0, 10);
    EXPECT_EQ(machine_.Text().Row(2), String(17, u' ') + u"\u250C\u2500\u2500\u2500\u2510");
    EXPECT_EQ(machine_.Text().Row(3), String(17, u' ') + u"\u2502   \u2502");
    EXPECT_EQ(machine_.Text().Row(4), String(17, u' ') + u"\u2514\u2500\u2500\u2500\u2518");
    EXPECT_EQ(machine_.Text().Row(8), String(17, u' ') + u"\u250C\u2510");
}

TEST_F(ShadowScreenTest, PostMessagesFollowTheirCursorWrapAndScroll)
{
    PostMessageArea& area = ShadowScreen().messages;
    area = {.top = 0, .bottom = 3, .left = 0, .right = 10};
    StartPostMessageArea(0);

    PrintPostMessage(u"ab", false);
    PrintPostMessage(u"cd", false);
    EXPECT_EQ(machine_.Text().Row(0), u"abcd");
    EXPECT_EQ(area.cursorColumn, 4u);
    EXPECT_EQ(area.cursorRow, 0u);

    // A line-mode message wraps at the area's right limit.
    area.cursorRow = 1;
    area.cursorColumn = 0;
    PrintPostMessage(u"0123456789ABC", true);
    EXPECT_EQ(machine_.Text().Row(1), u"0123456789");
    EXPECT_EQ(machine_.Text().Row(2), u"ABC");
    EXPECT_EQ(area.cursorRow, 3u);
    EXPECT_EQ(area.cursorColumn, 0u);

    PrintPostMessage(u"fourth", true);
    PrintPostMessage(u"fifth", true);  // Below the bottom: the area scrolls up first.
    EXPECT_EQ(machine_.Text().Row(0), u"0123456789");
    EXPECT_EQ(machine_.Text().Row(2), u"fourth");
    EXPECT_EQ(machine_.Text().Row(3), u"fifth");
}

TEST_F(ShadowScreenTest, StartingTheAreaMovesEarlierMessagesBelowTheSignOn)
{
    PostMessageArea& area = ShadowScreen().messages;
    PrintPostMessage(u"first", true);
    PrintPostMessage(u"second", true);
    EXPECT_EQ(machine_.Text().Row(0), u"");  // Not flushed before the area starts.
    StartPostMessageArea(4);
    EXPECT_EQ(machine_.Text().Row(0), u"");
    EXPECT_EQ(machine_.Text().Row(4), u"first");
    EXPECT_EQ(machine_.Text().Row(5), u"second");
    EXPECT_EQ(area.top, 4u);
    EXPECT_EQ(area.cursorRow, 6u);
}

// A console that lacks the wanted size is switched to a standard one; the shadow screen then takes that size, so that
// nothing is drawn below or right of what the console shows.
TEST(ShadowScreenModes, TheStandardModeInPlaceOfTheWantedSizeBecomesTheTextSize)
{
    Machine machine({.monitorWidth = 800, .monitorHeight = 600});
    machine.Attach();
    SetTextSize(40, 128);
    ASSERT_EQ(CreateShadowScreens(), EFI_SUCCESS);
    SetConsoleTextMode();
    EXPECT_EQ(machine.Text().Columns(), 100u);
    EXPECT_EQ(TextSize().rows, 31u);
    EXPECT_EQ(TextSize().columns, 100u);
    ShadowScreen().drawn.reset();
    ShadowScreen().onScreen.reset();
    SetTextSize(40, 128);
}

}  // namespace
