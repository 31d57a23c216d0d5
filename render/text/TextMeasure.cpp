/*
 * Measures, cuts and draws text by asking the open FontSet for one character after another and
 * adding up the advances, with no kerning between pairs. Widths need only Advance; heights and
 * pixels need Render. The functions that query the fonts first cut the text at its NUL and resolve
 * a size of 0, so callers may pass either. Wrapping builds on FitCharsInPixelWidth through
 * Wrapper, whose one loop serves both the line list and the line count, so the two agree.
 */
#include "render/text/TextMeasure.h"

#include <algorithm>

#include "render/text/Fonts.h"

namespace {

// The last character that the wrap keeps with its space search; above it, text is broken anywhere.
constexpr char16_t LastSpacedCharacter = 0x3000;

// find gives npos, the largest value, when there is no NUL, and min then keeps the whole text.
StringView UpToTerminator(StringView text)
{
    return text.substr(0, std::min(text.size(), text.find(u'\0')));
}

struct Wrapper {
    u16 fontWidth;
    u16 fontHeight;
    u64 maxWidth;

    // The length of the line that starts `segment`, and how many characters the next one starts after it.
    std::pair<usize, usize> NextLine(StringView segment) const
    {
        const usize fit = FitCharsInPixelWidth(segment, fontWidth, fontHeight, maxWidth);
        // The extra one steps over the NUL behind the segment, or past the end of the text, which
        // ends the loop in Run.
        if (fit >= segment.size())
            return {segment.size(), segment.size() + 1};
        if (fit >= 1 && segment[fit - 1] <= LastSpacedCharacter)
            for (usize space = fit - 1; space >= 1; --space)
                if (segment[space] == u' ')
                    return {space, space + 1};
        // One short of what fits, as lines have always been cut; but never nothing, or the wrap would not move.
        const usize cut = std::max<usize>(fit >= 1 ? fit - 1 : 0, 1);
        return {cut, cut};
    }

    // The text as the wrap sees it: LF ends a line, CR is no character.
    static String Prepare(StringView text)
    {
        String copy;
        copy.reserve(text.size());
        for (const char16_t c : UpToTerminator(text))
            if (c != u'\r')
                copy.push_back(c == u'\n' ? u'\0' : c);
        return copy;
    }

    // Calls `line` with each line and returns their number. The views point into the local copy
    // and end with this call, so `line` must copy what it keeps. "a\n\nb" gives three lines, the
    // middle one empty; a last LF adds none.
    template <typename Line>
    u16 Run(StringView text, Line&& line) const
    {
        const String copy = Prepare(text);
        const StringView all(copy);
        u16 count = 0;
        for (usize at = 0; at < all.size();) {
            // With no NUL left, npos - at is still larger than the rest, and substr stops at the
            // end.
            const StringView segment = all.substr(at, all.find(u'\0', at) - at);
            const auto [length, next] = NextLine(segment);
            line(segment.substr(0, length));
            at += next;
            ++count;
        }
        return count;
    }
};

}  // namespace

std::vector<i32> GetGlyphOffsets(StringView text, u16 fontWidth, u16 fontHeight)
{
    text = UpToTerminator(text);
    fontWidth = ResolveFontWidth(fontWidth);
    fontHeight = ResolveFontHeight(fontHeight);
    // One more entry than characters: two advances of 8 give 0, 8, 16. An empty text gives a
    // single 0.
    std::vector<i32> offsets(text.size() + 1);
    FontSet* fonts = Fonts();
    i32 x = 0;
    for (usize i = 0; i < text.size(); ++i) {
        offsets[i] = x;
        if (fonts)
            x += fonts->Advance(text[i], fontWidth, fontHeight);
    }
    offsets.back() = x;
    return offsets;
}

i32 GetStringPixelWidth(StringView text, u16 fontWidth, u16 fontHeight)
{
    text = UpToTerminator(text);
    fontWidth = ResolveFontWidth(fontWidth);
    fontHeight = ResolveFontHeight(fontHeight);
    FontSet* fonts = Fonts();
    i32 width = 0;
    for (const char16_t c : text)
        width += fonts ? fonts->Advance(c, fontWidth, fontHeight) : 0;
    return width;
}

TextExtent GetStringPixelExtent(StringView text, u16 fontWidth, u16 fontHeight)
{
    text = UpToTerminator(text);
    fontWidth = ResolveFontWidth(fontWidth);
    fontHeight = ResolveFontHeight(fontHeight);
    FontSet* fonts = Fonts();
    TextExtent extent;
    i32 ascent = 0;
    i32 descent = 0;
    for (const char16_t c : text) {
        // Render and not Advance, because ascent and descent come from the bitmap. Tops of 10 and
        // 7 with 10 rows each give ascent 10, descent 3 and height 13.
        const Glyph* glyph = fonts ? fonts->Render(c, fontWidth, fontHeight) : nullptr;
        if (!glyph)
            continue;
        extent.width += glyph->advance;
        ascent = std::max(ascent, glyph->top);
        descent = std::max(descent, glyph->rows - glyph->top);
    }
    extent.height = ascent + descent;
    return extent;
}

usize FitCharsInPixelWidth(StringView text, u16 fontWidth, u16 fontHeight, u64 maxWidth)
{
    text = UpToTerminator(text);
    fontWidth = ResolveFontWidth(fontWidth);
    fontHeight = ResolveFontHeight(fontHeight);
    FontSet* fonts = Fonts();
    u64 x = 0;
    for (usize i = 0; i < text.size(); ++i) {
        // A negative advance counts as 0; cast to u64 it would become huge. With advances of 8 and
        // a maxWidth of 20 the sums are 8, 16, 24, so 2 characters fit.
        x += static_cast<u64>(std::max(fonts ? fonts->Advance(text[i], fontWidth, fontHeight) : 0, 0));
        if (x > maxWidth)
            return i;
    }
    return text.size();
}

String CutToWidthWithDots(StringView text, u16 fontWidth, u16 fontHeight, i32 maxWidth)
{
    text = UpToTerminator(text);
    const usize fits = FitCharsInPixelWidth(text, fontWidth, fontHeight, static_cast<u64>(std::max(maxWidth, 0)));
    if (fits == text.size())
        return String(text);
    constexpr StringView Dots = u"...";
    // Ten fitting characters become seven and the dots; three or fewer leave the dots alone.
    return String(text.substr(0, fits > Dots.size() ? fits - Dots.size() : 0)) + String(Dots);
}

Result<TextImage> RenderString(StringView text, u16 fontWidth, u16 fontHeight, u32 colour)
{
    text = UpToTerminator(text);
    fontWidth = ResolveFontWidth(fontWidth);
    fontHeight = ResolveFontHeight(fontHeight);
    FontSet* fonts = Fonts();

    // The first pass places the glyphs: the baseline lies at row fontHeight of a canvas whose rows start at
    // 2 x fontHeight, and the line reaches to the right edge of its last visible glyph.
    // A glyph may take the cache slot of an earlier one of the same line: the second pass asks for each again.
    struct Placed {
        char16_t c;
        i32 x;
        i32 firstRow;
    };
    std::vector<Placed> placed;
    placed.reserve(text.size());
    i32 pen = 0;
    i32 top = 2 * fontHeight;
    i32 ascent = 0;
    i32 descent = 0;
    i32 height = 0;
    i32 right = 0;
    for (const char16_t c : text) {
        const Glyph* glyph = fonts ? fonts->Render(c, fontWidth, fontHeight) : nullptr;
        if (!glyph)
            continue;
        // At fontHeight 19, glyphs with tops 14 and 10 start at canvas rows 5 and 9. The second
        // pass takes off the smallest, 5, which puts them at rows 0 and 4 with the baseline at row
        // 14, the ascent.
        placed.push_back({c, pen + glyph->left, fontHeight - glyph->top});
        top = std::min(top, fontHeight - glyph->top);
        ascent = std::max(ascent, glyph->top);
        descent = std::max(descent, glyph->rows - glyph->top);
        height = std::max(height, ascent + descent);
        // Blank glyphs move the pen but not the right edge, so trailing spaces add no columns.
        if (glyph->width > 0)
            right = pen + glyph->left + glyph->width;
        pen += glyph->advance;
    }

    TextImage image;
    image.colour = colour;
    image.ascent = ascent;
    // Every pixel starts in the text colour with a coverage of 0.
    image.pixels = TRY(PixelImage::Allocate(right, height, colour & ColourMask));
    const Surface out = image.pixels.View();
    for (const Placed& at : placed) {
        // `fonts` is not null here, as nothing is placed without it. The glyph may have to be
        // rendered anew, and that can fail.
        const Glyph* rendered = fonts->Render(at.c, fontWidth, fontHeight);
        if (!rendered)
            continue;
        const Glyph& glyph = *rendered;
        const i32 firstRow = at.firstRow - top;
        for (i32 row = std::max(0, -firstRow); row < glyph.rows && firstRow + row < out.height; ++row) {
            const u8* coverage = glyph.coverage.data() + usize(row) * usize(glyph.width);
            u32* line = out.Row(firstRow + row);
            // A glyph may reach left of the line's start: with at.x at -1, drawing begins at its
            // column 1.
            for (i32 column = std::max(0, -at.x); column < glyph.width && at.x + column < out.width; ++column)
                if (coverage[column] != 0)
                    line[at.x + column] = (colour & ColourMask) | u32{coverage[column]} << 24;
        }
    }
    return image;
}

LineList WrapTextByPixels(StringView text, u16 fontWidth, u16 fontHeight, u64 maxWidth)
{
    LineList list;
    list.text.reserve(text.size() + 2);
    list.count = Wrapper{fontWidth, fontHeight, maxWidth}.Run(text, [&](StringView line) {
        list.text.append(line);
        list.text.push_back(u'\0');
    });
    // An empty text gets two NULs as well, an empty line and the end of the list, while count
    // stays 0.
    if (list.count == 0)
        list.text.push_back(u'\0');
    list.text.push_back(u'\0');
    return list;
}

u16 CountPixelWrappedLines(StringView text, u16 fontWidth, u16 fontHeight, u64 maxWidth)
{
    return Wrapper{fontWidth, fontHeight, maxWidth}.Run(text, [](StringView) {});
}

// The terminator is left out, so the next line starts at `at` plus the size plus 1. Past the end
// the line is empty.
StringView LineAt(StringView lines, usize at)
{
    if (at >= lines.size())
        return {};
    const usize end = lines.find_first_of(StringView(u"\n\0", 2), at);
    return lines.substr(at, (end == StringView::npos ? lines.size() : end) - at);
}

u16 CountLines(StringView lines)
{
    u16 count = 0;
    for (usize at = 0; at < lines.size();) {
        // A single empty line inside a list still counts: "a\0\0b\0\0" has three lines, because
        // the NUL at index 2 is followed by "b". The one at index 5 has nothing behind it and ends
        // the list.
        if (lines[at] == u'\0' && (at + 1 >= lines.size() || lines[at + 1] == u'\0'))
            break;
        at += LineAt(lines, at).size() + 1;
        ++count;
    }
    return count;
}
