#include "tools/dram/DramPageLayout.h"

#include "render/layout/LayoutTable.h"
#include "render/layout/ThemeImages.h"

namespace {

constexpr DramPageGeometry Normal1024{
    .x = 0,
    .y = 50,
    .width = 1024,
    .height = 680,
    .titleFont = 16,
    .stripWidth = 240,
    .infoX = 16,
    .firstLineY = 190,
    .lineHeight = 22,
    .lineGap = 58,
    .headerFont = 15,
    .valueFont = 15,
    .valueOffset = 24,
    .dividerX = 240,
    .dividerY = 100,
    .dividerWidth = 3,
    .dividerHeight = 480,
    .slotHeaderFont = 16,
    .slotHeaderY = 52,
    .slotButtonY = 85,
    .slotButtonWidth = 180,
    .slotButtonHeight = 40,
    .slotButtonFont = 16,
    .rowNameFont = 15,
    .columnNameFont = 15,
    .cellFont = 20,
    .nameGap = 12,
    .headerStripHeight = 30,
    .cellWidth = 128,
    .cellHeight = 40,
    .shadowOffset = 1,
    .okX = 900,
    .okY = 628,
    .okWidth = 100,
    .okHeight = 36,
    .okFont = 16,
    .noteX = 270,
    .noteY = 634,
    .noteFont = 15,
};

constexpr DramPageGeometry Easy1024 = [] {
    DramPageGeometry geometry = Normal1024;
    geometry.y = 45;
    geometry.height = 716;
    geometry.okY = 660;
    geometry.noteY = 666;
    return geometry;
}();

constexpr DramPageGeometry Normal1920{
    .x = 0,
    .y = 65,
    .width = 1920,
    .height = 960,
    .titleFont = 26,
    .stripWidth = 555,
    .infoX = 40,
    .firstLineY = 300,
    .lineHeight = 34,
    .lineGap = 90,
    .headerFont = 24,
    .valueFont = 24,
    .valueOffset = 38,
    .dividerX = 555,
    .dividerY = 90,
    .dividerWidth = 3,
    .dividerHeight = 780,
    .slotHeaderFont = 26,
    .slotHeaderY = 70,
    .slotButtonY = 126,
    .slotButtonWidth = 300,
    .slotButtonHeight = 56,
    .slotButtonFont = 26,
    .rowNameFont = 24,
    .columnNameFont = 22,
    .cellFont = 30,
    .nameGap = 14,
    .headerStripHeight = 44,
    .cellWidth = 230,
    .cellHeight = 56,
    .shadowOffset = 2,
    .okX = 1680,
    .okY = 880,
    .okWidth = 160,
    .okHeight = 50,
    .okFont = 26,
    .noteX = 590,
    .noteY = 890,
    .noteFont = 24,
};

constexpr DramPageGeometry Easy1920 = [] {
    DramPageGeometry geometry = Normal1920;
    geometry.y = 55;
    geometry.height = 1016;
    geometry.okY = 940;
    geometry.noteY = 950;
    return geometry;
}();

}  // namespace

constinit const DramPageColours DramColours{
    .headerColour = 0x9E724E,
    .valueColour = 0xFAFAFA,
    .separatorColours = {0x3A3A3A, 0x5A6A70, 0x1F1F1F},
    .stripFrom = 0x0A1A2E,
    .stripTo = 0x16425A,
    .dividerColours = {0x085F72, 0x00AACF, 0x085F72},
    .slotHeaderColour = 0x00FFFB,
    .gridFrom = 0x28474E,
    .gridTo = 0x085F72,
    .gridOutline = 0x3A3A3A,
    .gridInnerOutline = 0x1F1F1F,
    .gridLineParameters = 0x085F72,
    .gridLineSets = 0x00AACF,
    .nameColour = 0xFAFAFA,
    .nameShadowColour = 0x000000,
    .cellTextColour = 0xD8D8D8,
    .cursorTextColour = 0x1E1E1E,
    .highlightTextColour = 0x00FFFB,
    .noteColour = 0xC0C0C0,
};

constinit const DramPageLayout DramPageLayout1024{
    .width = 1024,
    .height = 768,
    .icon = Theme1024::DramInfoIcon,
    .cursor = Theme1024::DramCursor,
    .mark = Theme1024::DramMark,
    .normal = &Normal1024,
    .easyMode = &Easy1024,
};

constinit const DramPageLayout DramPageLayout1920{
    .width = 1920,
    .height = 1080,
    .icon = Theme1920::DramInfoIcon,
    .cursor = Theme1920::DramCursor,
    .mark = Theme1920::DramMark,
    .normal = &Normal1920,
    .easyMode = &Easy1920,
};

const DramPageLayout& ChooseDramPageLayout(u32 screenWidth, u32 screenHeight)
{
    return ChooseByScreen(DramPageLayout1024, DramPageLayout1920, screenWidth, screenHeight);
}
