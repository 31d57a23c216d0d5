// Measuring, rendering and wrapping lines of text in the open fonts. Sizes are pixel sizes; 0 is the screen's own.
// A text ends at its view's end or at a NUL, whichever comes first. Without open fonts every text is empty.
#pragma once

#include <vector>

#include "core/support/Strings.h"
#include "render/Pixels.h"

// One rendered line: red, green and blue are the text colour (or, over a real background, the colour blended onto
// it), and the top byte of each pixel is the glyph coverage.
struct TextImage {
    PixelImage pixels;  // From the first column of the line to the right edge of its last glyph.
    u32 background = KeyColour;
    u32 colour = 0;
    i32 ascent = 0;  // Rows from the top to the baseline.

    i32 Width() const { return pixels.Width(); }
    i32 Height() const { return pixels.Height(); }
};

// The size that text is drawn in: a size of 0 is the open screen's font size.
u16 ResolveFontWidth(u16 fontWidth);
u16 ResolveFontHeight(u16 fontHeight);

// Where each character starts, and at [length] the width of the whole text.
std::vector<i32> GetGlyphOffsets(StringView text, u16 fontWidth, u16 fontHeight);
// The sum of the advances.
i32 GetStringPixelWidth(StringView text, u16 fontWidth, u16 fontHeight);

struct TextExtent {
    i32 width = 0;   // The sum of the advances.
    i32 height = 0;  // The largest ascent and the largest descent of the glyphs.
};
TextExtent GetStringPixelExtent(StringView text, u16 fontWidth, u16 fontHeight);

// How many leading characters end at or before maxWidth.
usize FitCharsInPixelWidth(StringView text, u16 fontWidth, u16 fontHeight, u64 maxWidth);
// The text when it fits in maxWidth; otherwise what fits, less its last three characters, and "...".
String CutToWidthWithDots(StringView text, u16 fontWidth, u16 fontHeight, i32 maxWidth);

// EFI_OUT_OF_RESOURCES when the pixels cannot be allocated.
Result<TextImage> RenderString(StringView text, u16 fontWidth, u16 fontHeight, u32 colour);

// A line list: each line ended by a NUL, the list by one more.
struct LineList {
    String text;
    u16 count = 0;
};
// The text's lines (LF ends one, CR is dropped), each cut at its last space that leaves it no wider than maxWidth,
// or, where there is no space or the text is CJK, one character short of what fits. Each line holds at least one
// character, so that a width narrower than a character still ends.
LineList WrapTextByPixels(StringView text, u16 fontWidth, u16 fontHeight, u64 maxWidth);
u16 CountPixelWrappedLines(StringView text, u16 fontWidth, u16 fontHeight, u64 maxWidth);

// The lines of a list, each ended by LF or NUL, up to the first empty line followed by a NUL.
u16 CountLines(StringView lines);
// The line that starts at `at` in a list, and where the next one starts.
StringView LineAt(StringView lines, usize at);
