// The metrics of one screen resolution: one table serves 1920 x 1080 and 1920 x 1200, another 1024 x 768 and every
// other size. Each field is named for what reads it.
#pragma once

#include "render/Pixels.h"

struct LayoutTable {
    // The size of the text of the setup screen.
    u16 baseFontWidth;
    u16 baseFontHeight;

    // The fixed layers of the setup screen: the theme's full-screen background with the images drawn onto it, the
    // strip along its bottom, and the help panel with the box of its title.
    struct BackgroundOverlay {
        Guid image;
        i16 x;
        i16 y;
    };
    Guid backgroundImage;
    BackgroundOverlay backgroundOverlays[2];
    Guid bottomStripImage;
    Guid helpPanelImage;
    i16 helpPanelX;
    i16 helpPanelY;
    Rect helpTitleBox;
    u16 helpTitleFlags;
};
