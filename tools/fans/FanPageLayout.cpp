#include "tools/fans/FanPageLayout.h"

#include "render/layout/LayoutTable.h"
#include "render/layout/ThemeImages.h"

namespace {

// The record's order: the five plain handles, then the five held ones, then the five focused ones.
template <const std::array<Guid, 5>& Plain, const std::array<Guid, 5>& Pressed, const std::array<Guid, 5>& Focused>
constexpr std::array<Guid, 15> HandleImages()
{
    std::array<Guid, 15> images{};
    for (usize k = 0; k < 5; ++k) {
        images[k] = Plain[k];
        images[5 + k] = Pressed[k];
        images[10 + k] = Focused[k];
    }
    return images;
}

}  // namespace

constinit const FanPageLayout FanPageLayout1024{
    .screenWidth = 1024,
    .screenHeight = 768,
    .handleImages = HandleImages<Theme1024::FanHandles, Theme1024::FanHandlesPressed, Theme1024::FanHandlesFocused>(),
    .graphLeft = 207,
    .graphTop = 260,
    .plotWidth = 500,
    .plotHeight = 300,
    .plotBorder = 2,
    .axisLabelWidth = 50,
    .axisLabelHeight = 50,
    .buttonPadX = 10,
    .buttonPadY = 10,
    .tabMargin = 15,
    .buttonFontWidth = 18,
    .buttonFontHeight = 18,
    .sourceGap = 10,
    .modeRowTop = 130,
    .modeButtonHeight = 55,
    .modeGap = 0,
    .modePadX = 10,
    .modeExtra = 2,
    .modeGlowInset = 3,
    .helpLeft = 810,
    .helpTop = 260,
    .helpWidth = 200,
    .helpHeight = 300,
    .helpFontWidth = 16,
    .helpFontHeight = 16,
    .actionLeft = 690,
    .actionTop = 685,
    .axisFontWidth = 14,
    .axisFontHeight = 14,
    .pointBoxesTop = 595,
    .boxFontWidth = 14,
    .boxFontHeight = 14,
    .dividerLeft = 200,
    .dividerTop = 150,
    .dividerWidth = 7,
    .dividerHeight = 480,
    .dividerColours = {0xFF085F72, 0xFF085F72, 0, 0, 0, 0, 0},
    .modeFontSmallWidth = 21,
    .modeFontSmallHeight = 21,
    .modeFontWidth = 23,
    .modeFontHeight = 23,
    .tabPanelLeft = 0,
    .tabPanelTop = 150,
    .tabPanelWidth = 200,
    .tabPanelHeight = 480,
    .tabPanelShape = {0, 0, 80, 0},
};

constinit const FanPageLayout FanPageLayout1920{
    .screenWidth = 1920,
    .screenHeight = 1080,
    .handleImages = HandleImages<Theme1920::FanHandles, Theme1920::FanHandlesPressed, Theme1920::FanHandlesFocused>(),
    .graphLeft = 367,
    .graphTop = 360,
    .plotWidth = 900,
    .plotHeight = 400,
    .plotBorder = 2,
    .axisLabelWidth = 80,
    .axisLabelHeight = 80,
    .buttonPadX = 60,
    .buttonPadY = 15,
    .tabMargin = 15,
    .buttonFontWidth = 28,
    .buttonFontHeight = 28,
    .sourceGap = 30,
    .modeRowTop = 170,
    .modeButtonHeight = 80,
    .modeGap = 0,
    .modePadX = 60,
    .modeExtra = 4,
    .modeGlowInset = 6,
    .helpLeft = 1460,
    .helpTop = 360,
    .helpWidth = 400,
    .helpHeight = 420,
    .helpFontWidth = 24,
    .helpFontHeight = 24,
    .actionLeft = 1242,
    .actionTop = 950,
    .axisFontWidth = 26,
    .axisFontHeight = 26,
    .pointBoxesTop = 830,
    .boxFontWidth = 20,
    .boxFontHeight = 20,
    .dividerLeft = 360,
    .dividerTop = 210,
    .dividerWidth = 7,
    .dividerHeight = 780,
    .dividerColours = {0xFF085F72, 0xFF085F72, 0, 0, 0, 0, 0},
    .modeFontSmallWidth = 36,
    .modeFontSmallHeight = 36,
    .modeFontWidth = 38,
    .modeFontHeight = 38,
    .tabPanelLeft = 0,
    .tabPanelTop = 210,
    .tabPanelWidth = 360,
    .tabPanelHeight = 780,
    .tabPanelShape = {0, 0, 150, 0},
};

const FanPageLayout& ChooseFanPageLayout(u32 screenWidth, u32 screenHeight)
{
    return ChooseByScreen(FanPageLayout1024, FanPageLayout1920, screenWidth, screenHeight);
}
