// The DRAM tweaker's metrics for each screen size: the page, the strip with the slot selector and the module's
// information at its left, the timing table at its right, the Ok button and the note line. Places are relative to
// the page.
#pragma once

#include <array>

#include "uefi/Types.h"

// The page's colours, the same on every screen.
struct DramPageColours {
    u32 headerColour;
    u32 valueColour;
    std::array<u32, 3> separatorColours;  // One per pixel row.
    u32 stripFrom;
    u32 stripTo;
    std::array<u32, 3> dividerColours;  // One per pixel column.
    u32 slotHeaderColour;
    u32 gridFrom;
    u32 gridTo;
    u32 gridOutline;
    u32 gridInnerOutline;
    u32 gridLineParameters;
    u32 gridLineSets;
    u32 nameColour;
    u32 nameShadowColour;
    u32 cellTextColour;
    u32 cursorTextColour;
    u32 highlightTextColour;
    u32 noteColour;
};

struct DramPageGeometry {
    u16 x, y, width, height;
    u16 titleFont;
    // The left strip.
    u16 stripWidth;
    u16 infoX;
    u16 firstLineY;
    u16 lineHeight;
    u16 lineGap;
    u16 headerFont;
    u16 valueFont;
    u16 valueOffset;  // Of the value under its header line.
    // Between the strip and the table.
    u16 dividerX, dividerY, dividerWidth, dividerHeight;
    // The slot selector.
    u16 slotHeaderFont;
    u16 slotHeaderY;
    u16 slotButtonY;
    u16 slotButtonWidth;
    u16 slotButtonHeight;
    u16 slotButtonFont;
    // The timing table.
    u16 rowNameFont;
    u16 columnNameFont;
    u16 cellFont;
    u16 nameGap;  // Between the parameters' names and the grid.
    u16 headerStripHeight;
    u16 cellWidth;
    u16 cellHeight;
    u16 shadowOffset;
    // The Ok button and the note.
    u16 okX, okY, okWidth, okHeight, okFont;
    u16 noteX, noteY, noteFont;
};

struct DramPageLayout {
    u32 width;
    u32 height;
    Guid icon;    // Beside each information line.
    Guid cursor;  // The cell cursor.
    Guid mark;    // A chosen cell.
    const DramPageGeometry* normal;
    const DramPageGeometry* easyMode;
};

extern const DramPageColours DramColours;
extern const DramPageLayout DramPageLayout1024;
extern const DramPageLayout DramPageLayout1920;

// The 1920 record at 1920x1080 and 1920x1200; the 1024x768 one at every other size.
const DramPageLayout& ChooseDramPageLayout(u32 screenWidth, u32 screenHeight);
