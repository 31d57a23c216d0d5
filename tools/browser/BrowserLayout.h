// Where the system browser puts the board picture and the description lines, by screen size.
#pragma once

#include <cstddef>

#include "uefi/Types.h"

struct BrowserLayout {
    u16 pictureX;  // Where the board picture is first placed; it is then centred.
    u16 pictureY;
    u16 textX;  // The description lines, from the board picture's top-left corner.
    u16 textY;
    u16 lineSpacing;
    u16 lineLength;  // Characters of a description line, its terminator included.
    u16 marginX;     // Of the window around the picture.
    u16 marginY;
    u16 textFontWidth;
    u16 textFontHeight;
    u16 unread[2];
};
static_assert(sizeof(BrowserLayout) == 24 && offsetof(BrowserLayout, textFontHeight) == 18);

// Chooses the record of the screen's size, which the items read until the next choice.
const BrowserLayout& ChooseBrowserLayout();
const BrowserLayout& CurrentBrowserLayout();
