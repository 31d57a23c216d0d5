// The firmware's own font: one fixed 8 x 19 cell for every character, each with a pattern of its own, so that tests
// can tell characters apart on the screen. Spaces and control characters are blank.
#pragma once

#include <array>

#include "uefi/HiiDatabase.h"

namespace hosted {

// A row is a byte, its highest bit the leftmost pixel.
std::array<u8, GlyphHeight> GlyphRows(char16_t character);

}  // namespace hosted
