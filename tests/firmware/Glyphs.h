// The firmware's own font: a cell 19 pixels high for each character, 8 wide or, for the ideographs, Hangul and the
// full-width forms, 16 wide. Each glyph has a pattern of its own, so that tests can tell characters apart on the
// screen; spaces and control characters are blank. The private use area has no glyphs: those characters are drawn
// as the replacement, a box.
#pragma once

#include "uefi/HiiDatabase.h"

namespace hosted {

bool HasGlyph(char16_t character);
bool IsWideGlyph(char16_t character);
usize GlyphWidthOf(char16_t character);

// Whether the pixel at (x, y) of the character's cell is set.
bool GlyphBit(char16_t character, usize x, usize y);

}  // namespace hosted
