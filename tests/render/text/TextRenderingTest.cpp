/*
 * Draws text, edit fields and boxes, then checks the result pixel by pixel. The drawing calls
 * queue layers on the graphics context, and the tests read that queue back in drawing order, so an
 * index into it is the order of the runs or calls. Expected pixels come from rendering the same
 * text straight into a buffer of the layer's size, or from fixed colours at chosen points. Opening
 * the screen again gives an empty queue, which the tests with several cases rely on to count
 * layers afresh.
 */
#include <gtest/gtest.h>

#include "core/support/TextEscapes.h"
#include "render/Layer.h"
#include "render/layout/LayoutTable.h"
#include "render/text/TextLayout.h"
#include "render/text/TextRendering.h"
#include "tests/render/text/TextFixture.h"

namespace {

constexpr u16 Size = 16;
constexpr u32 White = 0xFFFFFF;
constexpr u32 Blue = 0x000098;

class Text : public TextFixture {
protected:
    // A test may call OpenScreen again for another mode or font width; the layers queued before
    // that are then gone from the queue.
    Text() { OpenScreen(1, Size); }

    static i32 Width(StringView text) { return GetStringPixelWidth(text, Size, Size); }

    // This is the context's own list and not a snapshot, so each call shows what has been drawn up
    // to then.
    const std::vector<Layer*>& Queued() { return Graphics()->Layers(); }

    // The pixels of a queued layer, against those of a layer that draws `text` in the same box.
    bool LayerShows(Layer& layer, StringView text, TextFlags flags, u32 colour, u32 background)
    {
        // The buffer takes the layer's own width and height, so a match says nothing of the
        // layer's position, which needs its own check. The background comes before the text colour
        // here, the reverse of the order that DrawText and DrawTextLine take.
        const auto expected =
            RenderTextBuffer(text, Size, Size, flags, background, colour, layer.Width(), layer.Height());
        return expected && expected->Width() == layer.Width() && expected->Height() == layer.Height() &&
               std::ranges::equal(expected->Pixels(), layer.OwnPixels().Pixels());
    }

    static String Escape(StringView body) { return String(1, EscapeCharacter) + String(body); }
};

TEST_F(Text, SingleLineIsCutWithAnEllipsisInACopy)
{
    const String text = u"Boot Option Priorities";
    // The width at which the text just fits: here it is drawn whole, and one pixel less makes it
    // be cut.
    const i32 exact = Width(text);
    EXPECT_EQ(DrawTextLine(0, 0, exact, 28, text, Size, Size, TextFlags::SingleLine, White, KeyColour), EFI_SUCCESS);
    ASSERT_EQ(Queued().size(), 1u);
    EXPECT_TRUE(LayerShows(*Queued().back(), text, TextFlags::SingleLine, White, KeyColour));

    // The cut keeps four characters fewer than would fit and adds three dots. If 21 of the 22
    // characters fit, the first 17 stay and the line is 20 characters long.
    const usize fit = FitCharsInPixelWidth(text, Size, Size, u64(exact - 1));
    EXPECT_EQ(DrawTextLine(0, 0, exact - 1, 28, text, Size, Size, TextFlags::SingleLine, White, KeyColour),
              EFI_SUCCESS);
    ASSERT_EQ(Queued().size(), 2u);
    EXPECT_TRUE(
        LayerShows(*Queued().back(), text.substr(0, fit - 4) + u"...", TextFlags::SingleLine, White, KeyColour));
    EXPECT_EQ(text, u"Boot Option Priorities");

    // Fewer than four characters fit: what fits, nothing before the text's start.
    const i32 narrow = Width(u"Bo");
    // Two characters fit here, and 2 - 4 in an unsigned count would wrap round to a huge length,
    // so the expected line is those two without dots.
    EXPECT_EQ(DrawTextLine(0, 0, narrow, 28, text, Size, Size, TextFlags::SingleLine, White, KeyColour), EFI_SUCCESS);
    EXPECT_TRUE(LayerShows(*Queued().back(), u"Bo", TextFlags::SingleLine, White, KeyColour));
}

TEST_F(Text, ColourEscapesPickConsoleColoursForTheRunsAfterThem)
{
    // The leading 0 or 1 picks the darker or the brighter shade of the same foreground code, as
    // the two rows for 31 and the two for 39 show.
    struct Case {
        StringView escape;
        u32 colour;
    } cases[] = {
        {u"[0;31;40m", 0x980000}, {u"[1;31;40m", 0xFF1010}, {u"[0;39;40m", 0x000000},
        {u"[1;39;40m", 0x101010}, {u"[0;34m", White},  // No foreground code: the text colour.
    };
    for (const Case& c : cases) {
        const String text = u"A" + Escape(c.escape) + u"B";
        const auto segments = SplitColorSegments(text, Size, Size, KeyColour, White);
        // The escape ends one run and begins the next, and its own characters belong to neither.
        ASSERT_EQ(segments.size(), 2u);
        EXPECT_EQ(segments[0].text, u"A");
        EXPECT_EQ(segments[0].colour, White);
        EXPECT_EQ(segments[1].text, u"B");
        EXPECT_EQ(segments[1].colour, c.colour) << String(c.escape).size();
    }

    const String text = u"A" + Escape(u"[0;31;40m") + u"B";
    ASSERT_EQ(DrawText(100, 50, 400, 28, text, Size, Size, TextFlags::Left, White, KeyColour), EFI_SUCCESS);
    // Each run becomes a layer of its own. The second starts where the first one's text ends, so
    // the escape between them adds no width.
    ASSERT_EQ(Queued().size(), 2u);
    EXPECT_EQ(Queued()[0]->x, 100);
    EXPECT_EQ(Queued()[1]->x, 100 + Width(u"A"));
    // Without a background, the soft edge of a glyph is kept in the alpha and not mixed into the
    // colour. Any pixel that shows at all must therefore carry the exact run colour, and fully
    // transparent ones are skipped because their colour means nothing.
    for (const u32 pixel : Queued()[1]->OwnPixels().Pixels())
        if (AlphaOf(pixel) != 0)
            EXPECT_EQ(pixel & ColourMask, 0x980000u);
}

TEST_F(Text, MalformedEscapesAreText)
{
    // The first lacks the closing m, the second the closing #, and the third has a letter among
    // its digits. An empty list of segments means that no escape was recognised, and the text is
    // then drawn as one layer with the escape's characters in it.
    for (const String& text : {u"A" + Escape(u"[31B"), u"A" + Escape(u"{p20B"), u"A" + Escape(u"{p2x#B")}) {
        EXPECT_TRUE(SplitColorSegments(text, Size, Size, KeyColour, White).empty());
        ASSERT_EQ(DrawText(0, 0, 400, 28, text, Size, Size, TextFlags::Left, White, KeyColour), EFI_SUCCESS);
        EXPECT_TRUE(LayerShows(*Queued().back(), text, TextFlags::Left, White, KeyColour));
    }
}

TEST_F(Text, PositionEscapePlacesTheTextAtAScreenColumn)
{
    struct Case {
        u32 mode;
        u16 fontWidth;
        // The division drops the remainder: 20 x 26 is 520, and 520 / 7 gives 74.
        i32 x;
    } cases[] = {{3, 26, 74}, {1, 16, 40}};  // 20 x 26 / 7 on the 1920-wide screen, 20 x 16 / 8 on the others.
    for (const Case& c : cases) {
        OpenScreen(c.mode, c.fontWidth);
        ASSERT_EQ(DrawText(300, 0, 600, 40, u"W" + Escape(u"{p20#") + u"X", c.fontWidth, c.fontWidth, TextFlags::Left,
                           White, KeyColour),
                  EFI_SUCCESS);
        // The W takes the x of 300 that was asked for. The X after the escape takes its place from
        // the column alone, whatever the 300 or the width of the W.
        ASSERT_EQ(Queued().size(), 2u);
        EXPECT_EQ(Queued()[1]->x, c.x);
    }
}

TEST_F(Text, BufferLinesAreAlignedAndPitchedByTheFontHeight)
{
    // 16 + 6 makes 22 rows from one line to the next.
    constexpr i32 Pitch = Size + 6;
    const String text = u"one two three";
    // Room for the longest word and two pixels more, so that no two words share a line.
    const i32 width = Width(u"three") + 2;
    // Wrapped into a buffer of no height: three lines, the first baseline at row fontHeight.
    const auto wrapped =
        RenderTextBuffer(text, Size, Size, TextFlags::Wrap | TextFlags::Top, KeyColour, White, width, 0);
    ASSERT_TRUE(wrapped);
    // A height of 0 lets the buffer grow to its lines: 3 x 22 = 66 rows.
    EXPECT_EQ(wrapped->Height(), 3 * Pitch);
    // The image of a string begins at its topmost row, and its ascent says how far that lies above
    // the baseline. With the baseline at row 16 and an ascent of 12, the image would start at row
    // 4.
    const TextImage one = *RenderString(u"one", Size, Size, White);
    EXPECT_EQ(wrapped->View().At(0, Size - one.ascent), one.pixels.View().At(0, 0));
    // A wrap short enough to live inside its string is read where the string is now, not where it was made.
    const auto shortWrap =
        RenderTextBuffer(u"one", Size, Size, TextFlags::Wrap | TextFlags::Top, KeyColour, White, width, 0);
    ASSERT_TRUE(shortWrap);
    EXPECT_EQ(shortWrap->View().At(0, Size - one.ascent), one.pixels.View().At(0, 0));

    // At the bottom, the last line's box ends at the buffer's edge.
    const auto bottom = RenderTextBuffer(u"one", Size, Size, TextFlags::Bottom, KeyColour, White, 100, 100);
    const auto top = RenderTextBuffer(u"one", Size, Size, TextFlags::Top, KeyColour, White, 100, 100);
    ASSERT_TRUE(bottom && top);
    // Rows 78 to 99 of the bottom-aligned buffer must equal rows 0 to 21 of the top-aligned one,
    // which is 22 rows of 100 pixels each.
    EXPECT_TRUE(std::ranges::equal(bottom->Pixels().subspan(usize(100 * (100 - Pitch))),
                                   top->Pixels().first(usize(100 * Pitch))));

    // Centred and right: the line's image lies in the middle, or against the right edge.
    const i32 w = one.Width();
    // Half of the free space goes to the left, rounded down: an image 25 wide would start at
    // column (100 - 25) / 2 = 37.
    for (const auto& [flags, x] : {std::pair{TextFlags::Centred, (100 - w) / 2}, {TextFlags::Right, 100 - w}}) {
        const auto placed = RenderTextBuffer(u"one", Size, Size, flags | TextFlags::Top, KeyColour, White, 100, Pitch);
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->View().At(x, Size - one.ascent), one.pixels.View().At(0, 0));
    }
}

TEST_F(Text, TextLayerIsTransparentWithoutBackgroundAndOpaqueOverOne)
{
    // KeyColour as the background stands for none, so this layer blends by each pixel's alpha. The
    // two blue ones are opaque, with or without BoxRect.
    ASSERT_EQ(CreateTextLayer(0, 0, 100, 28, u"Text", Size, Size, KeyColour, White, TextFlags::None), EFI_SUCCESS);
    ASSERT_EQ(CreateTextLayer(0, 0, 100, 28, u"Text", Size, Size, Blue, White, TextFlags::BoxRect), EFI_SUCCESS);
    ASSERT_EQ(CreateTextLayer(0, 0, 100, 28, u"Text", Size, Size, Blue, White, TextFlags::None), EFI_SUCCESS);
    ASSERT_EQ(Queued().size(), 3u);
    EXPECT_TRUE(Queued()[0]->composition.perPixelAlpha);
    EXPECT_FALSE(Queued()[0]->composition.keyEnabled);
    for (Layer* layer : {Queued()[1], Queued()[2]}) {
        EXPECT_FALSE(layer->composition.perPixelAlpha);
        EXPECT_FALSE(layer->composition.keyEnabled);
        // White on blue: blue around the glyphs, white in their middle.
        const auto pixels = layer->Pixels();
        EXPECT_EQ(pixels.At(1, 1) & ColourMask, Blue);
        // One pure white pixel is enough, because the edges of the glyphs are mixtures of white
        // and blue.
        EXPECT_TRUE(std::ranges::any_of(layer->OwnPixels().Pixels(), [](u32 p) { return (p & ColourMask) == White; }));
    }
    // An empty text succeeds without queuing a layer, so the count stays at three.
    EXPECT_EQ(CreateTextLayer(0, 0, 100, 28, u"", Size, Size, KeyColour, White, TextFlags::None), EFI_SUCCESS);
    EXPECT_EQ(Queued().size(), 3u);
}

TEST_F(Text, FailedRenderQueuesNothingAndSaysSo)
{
    machine_.Pool().FailAbove(1024);
    EXPECT_EQ(DrawText(0, 0, 600, 28, u"A line too long for the pool", Size, Size, TextFlags::Left, White, KeyColour),
              EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(CreateEditFieldLayer(0, 0, 300, 30, u"1234", Size, Size, {}), EFI_OUT_OF_RESOURCES);
    EXPECT_TRUE(Queued().empty());
    // No request can exceed the largest usize, so this lifts the limit for the steps below.
    machine_.Pool().FailAbove(~usize(0));

    // Out of memory at any step of a text of two colour runs: both runs, or nothing and the error.
    const String runs = u"Plain " + Escape(u"[0;31;40m") + u"red";
    bool failedLate = false;
    usize failures = 0;
    // Each round lets `step` allocations pass and refuses the next one, so the failure moves
    // through the whole drawing. The loop ends at the first round past step 0 in which drawing
    // succeeds.
    for (usize step = 0; !failedLate; ++step) {
        // Opened before the refusal is armed, so that only the drawing can meet it and the queue
        // starts empty.
        OpenScreen(1, Size);
        machine_.Pool().FailNext(1, step);
        const EFI_STATUS drawn = DrawText(0, 0, 600, 28, runs, Size, Size, TextFlags::Left, White, KeyColour);
        // When the drawing made fewer allocations than `step`, the refusal is still pending and
        // would otherwise hit the next OpenScreen.
        machine_.Pool().FailNext(0);
        if (drawn == EFI_SUCCESS) {
            EXPECT_EQ(Queued().size(), 2u) << step;
            failedLate = step > 0;
        } else {
            EXPECT_EQ(drawn, EFI_OUT_OF_RESOURCES) << step;
            // This holds even when the first run was already rendered: no run is queued unless
            // both can be.
            EXPECT_TRUE(Queued().empty()) << step;
            ++failures;
        }
        ASSERT_LT(step, 200u);
    }
    EXPECT_GT(failures, 1u);
}

TEST_F(Text, CaretIndexIsTheNearestCharacterBoundary)
{
    const StringView text = u"WiW";
    const std::vector<i32> offsets = GetGlyphOffsets(text, Size, Size);
    // The point halfway through the i. With offsets 0, 15, 19 and 34 it would be 17: x = 1017 is
    // as near to 15 as to 19 and gives 1, while 1018 gives 2.
    const i32 middle = offsets[1] + (offsets[2] - offsets[1]) / 2;
    // An x left of the origin gives the end of the text, like one far to the right, and not index
    // 0.
    struct Case {
        u32 x;
        u16 index;
    } cases[] = {
        {1000, 0},  // Right at the origin.
        {u32(1000 + middle), 1},
        {u32(1000 + middle + 1), 2},
        {u32(1000 + offsets[3]), 3},
        {u32(1000 + offsets[3] + 50), 3},
        {999, 3},  // Left of the origin.
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharIndexFromX(text, Size, Size, 1000, c.x), c.index) << c.x;
}

TEST_F(Text, EditFieldShowsItsTextAndCaret)
{
    ASSERT_EQ(
        CreateEditFieldLayer(10, 20, 200, 30, u"42", Size, Size, {.focused = true, .caret = 2, .showCaret = true}),
        EFI_SUCCESS);
    ASSERT_EQ(Queued().size(), 1u);
    const Layer& field = *Queued().front();
    EXPECT_EQ(field.Bounds(), (Rect{10, 20, 200, 30}));
    const auto pixels = field.Pixels();
    // From the corner inwards come a black outline, a second outline one pixel in, and then the
    // fill. Column 199 is the last of the 200, so it is outline again.
    EXPECT_EQ(pixels.At(0, 0) & ColourMask, 0u);
    EXPECT_EQ(pixels.At(1, 1) & ColourMask, 0x008E99u);
    EXPECT_EQ(pixels.At(199, 15) & ColourMask, 0u);
    EXPECT_EQ(pixels.At(190, 15) & ColourMask, 0xE6E6E6u);
    // The text starts 8 pixels into the field, and a caret of 2 stands right after both
    // characters.
    const i32 caretX = 8 + Width(u"42");
    EXPECT_EQ(pixels.At(caretX, 15) & ColourMask, 0x070603u);
    // A themed field takes the theme's image, and its size in place of the one asked for.
    ASSERT_EQ(CreateEditFieldLayer(0, 0, 200, 30, u"42", Size, Size, {.themed = true}), EFI_SUCCESS);
    ASSERT_EQ(Queued().size(), 2u);
    const auto image = LoadImageByGuid(CurrentLayoutTable().images.editField);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(Queued().back()->Bounds(), (Rect{0, 0, image->pixels.Width(), image->pixels.Height()}));
    // Selected, its text stands on a bar of the focus colour that reaches a margin past the text, not to the end.
    ASSERT_EQ(CreateEditFieldLayer(0, 0, 200, 30, u"42", Size, Size, {.plain = false, .themed = true}), EFI_SUCCESS);
    const ControlMetrics& metrics = CurrentLayoutTable().controls;
    const auto selected = Queued().back()->Pixels();
    // The line's box of 16 + 6 rows is centred in the image and shifted by editTextY, and half the
    // font size leads to its middle. An image 40 high with no shift would give 9 + 8 = 17.
    const i32 middle = (selected.height - Size - 6) / 2 + metrics.editTextY + Size / 2;
    EXPECT_EQ(selected.At(metrics.editTextX - 1, middle) & ColourMask, 0x14778Au);
    // The first column beyond the bar, which ends one margin after the text.
    const i32 past = metrics.editTextX + Width(u"42") + metrics.selectionMargin;
    // The column must lie inside the image before its pixel is read.
    ASSERT_LT(past, selected.width);
    EXPECT_NE(selected.At(past, middle) & ColourMask, 0x14778Au);
}

TEST_F(Text, StyledBoxes)
{
    const BoxColours colours{.outline = 0x111111, .innerOutline = 0x222222, .fill = 0x333333, .fillStep = 0x010101};
    const auto filled = DrawStyledBox(colours, 0, BoxStyle::Fill, 20, 10);
    ASSERT_TRUE(filled);
    EXPECT_TRUE(std::ranges::all_of(filled->Pixels(), [](u32 p) { return (p & ColourMask) == 0x333333; }));

    const auto framed =
        DrawStyledBox(colours, 4, BoxStyle::Outline | BoxStyle::InnerOutline | BoxStyle::GradientDown, 20, 10);
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->View().At(0, 5) & ColourMask, 0x111111u);
    EXPECT_EQ(framed->View().At(1, 5) & ColourMask, 0x222222u);
    // Row 2 is the first inside both outlines and row 7 the last. All three channels rise by the
    // same step, so the packed colours can be compared as plain numbers.
    EXPECT_LT(framed->View().At(10, 2) & ColourMask, framed->View().At(10, 7) & ColourMask);

    // Solid wins over Fill: the whole box takes the outline colour.
    const auto solid = DrawStyledBox(colours, 0, BoxStyle::Solid | BoxStyle::Fill, 5, 5);
    EXPECT_TRUE(std::ranges::all_of(solid->Pixels(), [](u32 p) { return (p & ColourMask) == 0x111111; }));
}

}  // namespace
