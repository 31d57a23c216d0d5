// The fan tuning page's metrics for each screen size: the tab panel at the left, the row of mode buttons, the graph,
// the help text and the action buttons, and the images of the curve's five handles.
#pragma once

#include <array>

#include "uefi/Types.h"

struct FanPageLayout {
    u32 screenWidth;
    u32 screenHeight;
    // Of P1..P5: the five normal images, then the five pressed ones, then the five focused ones.
    std::array<Guid, 15> handleImages;
    u16 graphLeft;
    u16 graphTop;
    u16 plotWidth;   // 100 °C.
    u16 plotHeight;  // 100 %.
    u16 plotBorder;
    u16 axisLabelWidth;
    u16 axisLabelHeight;
    u16 buttonPadX;  // Inside the tabs and the source buttons.
    u16 buttonPadY;
    u16 tabMargin;
    u16 buttonFontWidth;  // Where the fitting of the tabs' and the source buttons' font starts.
    u16 buttonFontHeight;
    u16 sourceGap;
    u16 modeRowTop;
    u16 modeButtonHeight;
    u16 modeGap;
    u16 modePadX;
    u16 modeExtra;  // The separator's width.
    u16 modeGlowInset;
    u16 helpLeft;
    u16 helpTop;
    u16 helpWidth;
    u16 helpHeight;
    u16 helpFontWidth;
    u16 helpFontHeight;
    u16 actionLeft;  // Of Discard; Apply and Exit follow.
    u16 actionTop;
    u16 axisFontWidth;
    u16 axisFontHeight;
    u16 pointBoxesTop;
    u16 boxFontWidth;
    u16 boxFontHeight;
    u16 dividerLeft;
    u16 dividerTop;
    u16 dividerWidth;
    u16 dividerHeight;
    std::array<u32, 7> dividerColours;  // One per column.
    u16 modeFontSmallWidth;  // A mode label that is not highlighted is this much smaller than the fitted font.
    u16 modeFontSmallHeight;
    u16 modeFontWidth;  // Where the fitting of the mode labels starts.
    u16 modeFontHeight;
    u16 tabPanelLeft;
    u16 tabPanelTop;
    u16 tabPanelWidth;
    u16 tabPanelHeight;
    std::array<u16, 4> tabPanelShape;  // Of the panel's gradient.
};

extern const FanPageLayout FanPageLayout1024;
extern const FanPageLayout FanPageLayout1920;

// The 1920-wide record at 1920x1080 and 1920x1200; the 1024x768 one at every other size.
const FanPageLayout& ChooseFanPageLayout(u32 screenWidth, u32 screenHeight);
