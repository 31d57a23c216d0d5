/*
 * Checks the helpers that turn text, separators, lines and GUID texts into layers, and the
 * functions that cut lines and colour escapes out of a text. The helpers return just a status, so
 * the tests look at what they queued in the graphics context: position, composition flags and
 * single pixels. The fixture opens a screen first, since without a graphics context there is no
 * queue.
 */
#include <gtest/gtest.h>

#include "core/support/TextEscapes.h"
#include "render/Layer.h"
#include "render/text/LayerHelpers.h"
#include "tests/render/text/TextFixture.h"

namespace {

constexpr u16 Size = 16;

class LayerHelpers : public TextFixture {
protected:
    LayerHelpers() { OpenScreen(1, Size); }

    // New layers are expected at the end, so back() is the one just made and indices follow the
    // order of the calls.
    const std::vector<Layer*>& Queued() { return Graphics()->Layers(); }

    // The colours of the pixels that the glyphs cover wholly: their alpha where the layer has it.
    static std::set<u32> Covered(Layer& layer)
    {
        // With per-pixel alpha, the partly covered edges are skipped. An opaque layer has no such
        // mark, so its background and blended edges are collected too; tests of those layers can
        // ask for contains but not for equality.
        std::set<u32> colours;
        for (const u32 pixel : layer.OwnPixels().Pixels())
            if (!layer.composition.perPixelAlpha || AlphaOf(pixel) == 255)
                colours.insert(pixel & ColourMask);
        return colours;
    }
};

TEST_F(LayerHelpers, AttributeColoursTheTextAndItsBackground)
{
    // The low digit of the attribute colours the text and the high one its background: 0x1F is
    // white on blue.
    ASSERT_EQ(DrawTextWithAttribute(0, 0, u"Grey", Size, Size, 0x77), EFI_SUCCESS);
    ASSERT_EQ(DrawTextWithAttribute(0, 0, u"White on blue", Size, Size, 0x1F), EFI_SUCCESS);
    ASSERT_EQ(Queued().size(), 2u);
    EXPECT_TRUE(Queued()[0]->composition.perPixelAlpha);
    EXPECT_EQ(Covered(*Queued()[0]), std::set<u32>{0x989898});
    EXPECT_FALSE(Queued()[1]->composition.perPixelAlpha);
    EXPECT_TRUE(Covered(*Queued()[1]).contains(0xFFFFFF));
    EXPECT_EQ(Queued()[1]->Pixels().At(0, 0) & ColourMask, 0x000098u);

    // Its box has no width: colour runs stay on one line.
    const String escaped = u"Grey " + String(1, EscapeCharacter) + u"[1;31;40mred";
    // The escape splits the text into two runs with a layer each, which takes the queue from two
    // to four.
    ASSERT_EQ(DrawTextWithAttribute(0, 100, escaped, Size, Size, 0x07), EFI_SUCCESS);
    ASSERT_EQ(Queued().size(), 4u);
    EXPECT_EQ(Queued()[2]->y, 100);
    EXPECT_EQ(Queued()[3]->y, 100);
    EXPECT_GT(Queued()[3]->x, Queued()[2]->x);
}

TEST_F(LayerHelpers, ControlTextTakesTheColoursOfItsState)
{
    // Greyed out wins over focused: the third control has the focus but gets neither the focus
    // colour nor its bar. Where no background is given, the layer must use per-pixel alpha.
    struct Case {
        bool focused;
        u32 flags;
        u32 text;
        std::optional<u32> background;
    } cases[] = {
        {false, 0, 0xFFFFFF, std::nullopt},
        {true, 0, 0x00FCFF, 0x14778A},
        {true, ControlGrayedOut, 0x828282, std::nullopt},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(DrawControlText(0, 0, 300, 28, u"Boot", Size, Size, c.focused, c.flags), EFI_SUCCESS);
        Layer& layer = *Queued().back();
        EXPECT_TRUE(Covered(layer).contains(c.text));
        EXPECT_EQ(layer.composition.perPixelAlpha, !c.background);
        if (c.background)
            EXPECT_EQ(layer.Pixels().At(0, 0) & ColourMask, *c.background);
    }
    EXPECT_EQ(DrawControlText(0, 0, 300, 28, u"", Size, Size, false, 0), EFI_SUCCESS);
}

TEST_F(LayerHelpers, SeparatorIsFourRowsCentredInItsRow)
{
    // Four rows centred in a row height of 9 leave (9 - 4) / 2 = 2 above them, so the bar starts
    // at 102.
    ASSERT_EQ(CreateSeparatorLayer(10, 100, 50, 9), EFI_SUCCESS);
    Layer& bar = *Queued().back();
    EXPECT_EQ(bar.Bounds(), (Rect{10, 102, 50, 4}));
    EXPECT_TRUE(bar.composition.perPixelAlpha);
    // Compared without the colour mask, because the alpha matters as well: 0x30 in the top row and
    // 0x77 in the bottom one.
    EXPECT_EQ(bar.Pixels().At(49, 0), 0x309F9F9Fu);
    EXPECT_EQ(bar.Pixels().At(0, 3), 0x77000000u);
}

TEST_F(LayerHelpers, LineLayerCoversTheBoundingBox)
{
    // Both end points belong to the line, so the box is 30 - 10 + 1 = 21 wide and 15 - 5 + 1 = 11
    // high. The line falls from the top right to the bottom left, and the untouched top left
    // corner keeps the key colour.
    ASSERT_EQ(CreateLineLayer(30, 5, 10, 15, 0xFF0000), EFI_SUCCESS);
    Layer& line = *Queued().back();
    EXPECT_EQ(line.Bounds(), (Rect{10, 5, 21, 11}));
    EXPECT_TRUE(line.composition.keyEnabled);
    EXPECT_EQ(line.Pixels().At(20, 0) & ColourMask, 0xFF0000u);
    EXPECT_EQ(line.Pixels().At(0, 10) & ColourMask, 0xFF0000u);
    EXPECT_EQ(line.Pixels().At(0, 0) & ColourMask, KeyColour);
}

TEST_F(LayerHelpers, GuidTextsAreReadInEitherCaseAndOthersAreText)
{
    constexpr Guid Expected = "6A3C2E10-7B4D-4F21-9C8E-1D2B3A4C5E0F"_guid;
    EXPECT_EQ(ParseGuidText(u"6A3C2E10-7B4D-4F21-9C8E-1D2B3A4C5E0F"), Expected);
    EXPECT_EQ(ParseGuidText(u"6a3c2e10-7b4d-4f21-9c8e-1d2b3a4c5e0f"), Expected);
    // One digit too few, a space in place of a hyphen, and a letter that is no hex digit.
    for (const StringView text : {u"6A3C2E10-7B4D-4F21-9C8E-1D2B3A4C5E0", u"6A3C2E10 7B4D-4F21-9C8E-1D2B3A4C5E0F",
                                  u"6A3C2E10-7B4D-4F21-9C8E-1D2B3A4C5EXF"})
        EXPECT_FALSE(ParseGuidText(text));
    // EFI_UNSUPPORTED says that the text names no image, EFI_NOT_FOUND that it is a proper GUID
    // without one. Neither may leave a layer behind.
    EXPECT_EQ(CreateImageLayerFromGuidText(0, 0, u"Boot order"), EFI_UNSUPPORTED);
    EXPECT_EQ(CreateImageLayerFromGuidText(0, 0, u"FFSGUID:not a guid"), EFI_UNSUPPORTED);
    EXPECT_EQ(CreateImageLayerFromGuidText(0, 0, u"FFSGUID:6A3C2E10-7B4D-4F21-9C8E-1D2B3A4C5E0F"), EFI_NOT_FOUND);
    EXPECT_TRUE(Queued().empty());
}

TEST(TextCuts, LinesAndSegments)
{
    // Lines count from zero, the last one is included, and each keeps its newline. A range past
    // the end gives an empty text.
    struct Lines {
        u16 first, last;
        StringView expected;
    } lines[] = {{1, 1, u"two\n"}, {2, 2, u"three"}, {0, 1, u"one\ntwo\n"}, {3, 5, u""}};
    for (const Lines& c : lines)
        EXPECT_EQ(GetTextLines(u"one\ntwo\nthree", c.first, c.last), c.expected) << c.first;

    const String escape(1, EscapeCharacter);
    // The spaces before the second escape show the difference: the first segment loses them, while
    // stripping the escapes keeps them.
    const String coloured = escape + u"[0;31;40mFirst   " + escape + u"[0;32;40mSecond";
    EXPECT_EQ(GetFirstSegmentText(coloured, Size, Size), u"First");
    EXPECT_EQ(StripColorEscapes(coloured, Size, Size), u"First   Second");
    EXPECT_EQ(StripColorEscapes(u"Plain", Size, Size), u"Plain");
    EXPECT_EQ(StripColorEscapes(escape + u"[0;31;40m", Size, Size), u"");
}

}  // namespace
