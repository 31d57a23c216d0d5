#include "update/support/SupportFormLayout.h"

#include "render/GraphicsContext.h"
#include "render/layout/ThemeImages.h"

namespace {

constexpr SupportFormLayout Layout1024{
    .screenWidth = 1024,
    .screenHeight = 768,
    .issueArrow = Theme1024::SupportIssueArrow,
    .issueArrowFocused = Theme1024::SupportIssueArrowFocused,
    .attachButton = Theme1024::SupportAttach,
    .attachButtonFocused = Theme1024::SupportAttachFocused,
    .deleteButton = Theme1024::SupportDelete,
    .deleteButtonFocused = Theme1024::SupportDeleteFocused,
    .languageButton = Theme1024::SupportLanguageDrop,
    .languageButtonFocused = Theme1024::SupportLanguageDropFocused,
    .issueMarker = Theme1024::SupportIssueMarker,
    .frameTop = 115,
    .frameInnerWidth = 950,
    .frameInnerHeight = 560,
    .frameBorder = 2,
    .sideMargin = 40,
    .firstRowY = 20,
    .fieldWidth = 352,
    .rowHeight = 28,
    .columnGap = 20,
    .rowGap = 8,
    .fieldTextInsetOuter = 2,
    .fieldTextInsetInner = 4,
    .attachRowY = 170,
    .attachRowWidth = 810,
    .attachRowHeight = 40,
    .issueLabelX = 10,
    .issueButtonY = 220,
    .issueButtonHeight = 43,
    .descriptionY = 280,
    .descriptionHeight = 260,
    .descriptionInsetOuter = 2,
    .descriptionInsetInner = 4,
    .descriptionScrollGap = 3,
    .submitX = 800,
    .unused100 = 630,
    .buttonGap = 30,
    .fieldCapacity = 50,
    .subjectCapacity = 150,
    .noteMargin = 10,
    .caretHeight = 18,
    .issueListInsetOuter = 2,
    .issueListInsetInner = 4,
    .issueIndent = 32,
    .fontWidth = 16,
    .fontHeight = 16,
    .noteFontWidth = 16,
    .noteFontHeight = 16,
    .unused113 = 350,
    .languageListHeight = 256,
    .languageRowHeight = 32,
    .languageInsetX = 16,
    .languageInsetY = 16,
    .languageMarginX = 18,
    .languageMarginY = 18,
    .pickerColour1 = 0xFF212121,
    .pickerColour2 = 0xFFFFFFFF,
    .pickerColour3 = 0xFFA0A0A0,
};

constexpr SupportFormLayout Layout1920{
    .screenWidth = 1920,
    .screenHeight = 1080,
    .issueArrow = Theme1920::SupportIssueArrow,
    .issueArrowFocused = Theme1920::SupportIssueArrowFocused,
    .attachButton = Theme1920::SupportAttach,
    .attachButtonFocused = Theme1920::SupportAttachFocused,
    .deleteButton = Theme1920::SupportDelete,
    .deleteButtonFocused = Theme1920::SupportDeleteFocused,
    .languageButton = Theme1920::SupportLanguageDrop,
    .languageButtonFocused = Theme1920::SupportLanguageDropFocused,
    .issueMarker = Theme1920::SupportIssueMarker,
    .frameTop = 160,
    .frameInnerWidth = 1700,
    .frameInnerHeight = 780,
    .frameBorder = 2,
    .sideMargin = 60,
    .firstRowY = 28,
    .fieldWidth = 630,
    .rowHeight = 40,
    .columnGap = 36,
    .rowGap = 12,
    .fieldTextInsetOuter = 2,
    .fieldTextInsetInner = 6,
    .attachRowY = 234,
    .attachRowWidth = 1490,
    .attachRowHeight = 56,
    .issueLabelX = 18,
    .issueButtonY = 300,
    .issueButtonHeight = 61,
    .descriptionY = 375,
    .descriptionHeight = 375,
    .descriptionInsetOuter = 2,
    .descriptionInsetInner = 6,
    .descriptionScrollGap = 6,
    .submitX = 1440,
    .unused100 = 880,
    .buttonGap = 55,
    .fieldCapacity = 50,
    .subjectCapacity = 150,
    .noteMargin = 18,
    .caretHeight = 32,
    .issueListInsetOuter = 2,
    .issueListInsetInner = 6,
    .issueIndent = 60,
    .fontWidth = 26,
    .fontHeight = 26,
    .noteFontWidth = 26,
    .noteFontHeight = 26,
    .unused113 = 628,
    .languageListHeight = 360,
    .languageRowHeight = 50,
    .languageInsetX = 26,
    .languageInsetY = 26,
    .languageMarginX = 28,
    .languageMarginY = 28,
    .pickerColour1 = 0xFF212121,
    .pickerColour2 = 0xFFFFFFFF,
    .pickerColour3 = 0xFFA0A0A0,
};

}  // namespace

const SupportFormLayout& SupportFormLayoutFor(u32 width, u32 height)
{
    if (width == 1920 && (height == 1080 || height == 1200))
        return Layout1920;
    return Layout1024;
}

const SupportFormLayout& SelectSupportFormLayout()
{
    const GraphicsContext* context = Graphics();
    return context ? SupportFormLayoutFor(static_cast<u32>(context->width), static_cast<u32>(context->height))
                   : Layout1024;
}
