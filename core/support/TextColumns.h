// Texts measured and drawn with the firmware's own fixed font, as the text console shows them.
#pragma once

#include "core/support/Pool.h"
#include "core/support/Strings.h"

// MeasureTextWidth counts this much for each column.
inline constexpr usize TextColumnWidth = 19;
inline constexpr usize FirmwareFontHeight = 19;

// Escapes take no room.
usize MeasureTextWidth(StringView text);
usize CountTextColumns(StringView text);
bool IsWideGlyph(char16_t character);
// How many leading characters fit.
u16 FitCharsInWidth(StringView text, usize columns);
// Whether the firmware's font, with the glyphs registered beside it, has every character that the text shows.
bool FirmwareFontDraws(StringView text);

// Forgets the widths learnt so far, so that a font installed since is measured anew.
void FreeGlyphWidths();

struct FirmwareTextBitmap {
    PoolArray<u32> pixels;
    usize width = 0;  // Also the stride.
    usize height = 0;
};

// The first line of the text. Colours are 0x00RRGGBB.
Result<FirmwareTextBitmap> RenderStringToBitmap(const String& text, u32 foreground, u32 background);
