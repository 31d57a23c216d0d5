// The metrics of text drawing that depend on the screen's size: the height of a line's box, the unit of the position
// escape, the insets of text in edit fields and the colours of separator bars. There are two sets, one for the
// 1920-wide screens and one for 1024 x 768 that serves every other size, as the layout tables have.
#pragma once

#include <array>
#include <optional>

#include "uefi/Types.h"

struct TextLayout {
    i32 lineBoxHeight;         // The box of each line that DrawText draws.
    i32 columnDivisor;         // A position escape's column n starts at n x fontWidth / columnDivisor pixels.
    i32 fieldTextX;            // Where the text of a themed edit field starts, and its caret for an empty text.
    i32 fieldSelectionMargin;  // How far the selection bar of a themed field reaches past its image.
    i32 fieldTextY;            // How far a themed field's text and caret sit below the centre.
    i32 plainFieldTextX;       // Where the text of a plain edit field starts.
    std::array<u32, 4> separatorColours;  // The rows of a separator bar, alpha in the top byte.
    std::optional<Guid> editFieldImage;   // The theme's images, where the theme has them.
    std::optional<Guid> rowIconImage;
};

// The metrics of the open screen's size; of 1024 x 768 when no screen is open.
const TextLayout& CurrentTextLayout();
