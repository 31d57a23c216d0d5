// The two escapes that screen texts may hold: ESC [ n;n;n m sets colours, ESC { ... # formats inline.
#pragma once

#include <array>

#include "core/support/Strings.h"

inline constexpr char16_t EscapeCharacter = 0x1B;

struct ColorEscape {
    std::optional<u8> first;   // The number before the first ';'.
    std::optional<u8> second;  // The number before the second ';'.
    std::optional<u8> last;    // The number before the 'm'.
    usize length = 0;          // From the ESC to the 'm', both included.
};

// The colour numbers of an escape, by the text colour that each gives: black, blue, green, cyan, red, magenta,
// brown and grey, as a foreground and as a background.
inline constexpr std::array<u8, 8> ForegroundColourCodes{30, 34, 32, 36, 31, 35, 33, 37};
inline constexpr std::array<u8, 8> BackgroundColourCodes{40, 44, 42, 46, 41, 45, 43, 47};

// The colour escape at the very start of the text, if there is a well-formed one.
std::optional<ColorEscape> ParseColorEscape(StringView text);

// The last colour escape of the text, which a wrapped line hands on to the next; empty when there is none.
StringView FindLastAttributeEscape(StringView text);

// An escape that is never closed ends the result.
String StripTextEscapes(StringView text);
