#include "tests/firmware/Glyphs.h"

namespace hosted {

std::array<u8, GlyphHeight> GlyphRows(char16_t character)
{
    std::array<u8, GlyphHeight> rows{};
    if (character <= 0x20 || character == 0x7F || character == 0xA0 || character == 0x3000)
        return rows;
    // A frame in the cell's middle, with the character's bits inside it, is different for every character.
    u32 bits = character * 2654435761u;
    for (usize row = 3; row < GlyphHeight - 3; ++row) {
        if (row == 3 || row == GlyphHeight - 4) {
            rows[row] = 0x7E;
            continue;
        }
        rows[row] = static_cast<u8>(0x42 | ((bits & 0x0F) << 2));
        bits = bits >> 4 | bits << 28;
    }
    return rows;
}

}  // namespace hosted
