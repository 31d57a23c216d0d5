#include "tests/firmware/Glyphs.h"

namespace hosted {

bool HasGlyph(char16_t character)
{
    return character < 0xE000 || character >= 0xF900;
}

bool IsWideGlyph(char16_t character)
{
    return (character >= 0x1100 && character < 0x1160) || (character >= 0x2E80 && character < 0xA4D0) ||
           (character >= 0xAC00 && character < 0xD7A4) || (character >= 0xF900 && character < 0xFB00) ||
           (character >= 0xFF00 && character < 0xFF61) || (character >= 0xFFE0 && character < 0xFFE7);
}

usize GlyphWidthOf(char16_t character)
{
    return IsWideGlyph(character) ? 2 * GlyphWidth : GlyphWidth;
}

bool GlyphBit(char16_t character, usize x, usize y)
{
    const usize width = GlyphWidthOf(character);
    if (x >= width || y >= GlyphHeight)
        return false;
    const bool blank = character <= 0x20 || character == 0x7F || character == 0xA0 || character == 0x3000;
    if (blank)
        return false;
    // A frame in the cell's middle, and inside it, for a character that has a glyph, its own bits.
    const bool frameRow = y == 3 || y == GlyphHeight - 4;
    const bool inside = y > 3 && y < GlyphHeight - 4;
    if (x == 0 || x == width - 1 || y < 3 || y > GlyphHeight - 4)
        return false;
    if (frameRow || x == 1 || x == width - 2)
        return true;
    if (!inside || !HasGlyph(character))
        return false;
    const u32 bits = static_cast<u32>(character) * 2654435761u;
    return (bits >> ((y * 7 + x * 3) % 29)) & 1;
}

}  // namespace hosted
