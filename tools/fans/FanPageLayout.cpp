#include "tools/fans/FanPageLayout.h"

#include <span>

constinit const FanPageLayout FanPageLayout1024{
    .screenWidth = 1024,
    .screenHeight = 768,
    .handleImages = {"076444DB-E81C-4CA8-912F-205BC937346C"_guid, "A8A4807B-35BE-4524-955C-88FB63740945"_guid,
                     "30FC1738-D11F-4D2F-8AB7-42748BA04922"_guid, "AAED70DC-C15C-402F-A7C1-7E39771EFB94"_guid,
                     "3F1BFA78-AD14-4AD5-97A2-B8B6B7E74E10"_guid, "9CFBBBB6-1FF2-4CAB-9AAB-664619945261"_guid,
                     "361D9F39-F89E-48BF-AFDB-E8DE08F11229"_guid, "05117A27-AD88-4975-8A11-98FE3C16AEEA"_guid,
                     "DD8F7CBB-D0C6-418C-AEC0-4565F3A9B699"_guid, "F6226695-9CC7-4AFF-A5A7-15689AF3CF97"_guid,
                     "AB3325D9-BF68-4045-BA9A-5566BFF2A5B2"_guid, "0C832AC7-6A09-4EDA-974E-589A07E03644"_guid,
                     "8EABF9EC-97EB-4680-AF59-E6BFF1675C78"_guid, "F7AB5363-53C0-4A22-B3F6-73BECFC23537"_guid,
                     "92DEA820-7E16-4170-A796-675BF357F1F0"_guid},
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
    .handleImages = {"3204C294-EA3F-4402-99FF-A94320401D7D"_guid, "CA4918AB-41D3-4C7A-B9AB-7EC8D761D503"_guid,
                     "3D75C245-9988-4A2E-B481-91E65C83C0AD"_guid, "A56F771E-D081-4069-B0FC-2FECB68B6915"_guid,
                     "8C736413-E083-46AE-B2BB-A50261F293EF"_guid, "72872057-F5D8-47E0-9CD5-A827537BFE1B"_guid,
                     "514BB640-72F9-4321-94B6-3EDA9FE26197"_guid, "19C9DC7F-9E70-4DE2-B79F-0EB345BCE618"_guid,
                     "9A254674-0007-4E93-9567-644D86B939C6"_guid, "D97F8D34-9683-46EC-A931-C376C7745B5F"_guid,
                     "C0ED18D4-BD2B-4F63-BDA8-626889B6676C"_guid, "FF3859D7-9F1B-432E-A3DB-2FEFFEDAEB6C"_guid,
                     "53A747C0-FFA5-41A0-96A4-4507325CEDCD"_guid, "09946A96-1B61-4FFF-81DC-02784631ACE8"_guid,
                     "CFA20906-D5BC-4F6E-ADAA-EB0C93264FD6"_guid},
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

namespace {

using FanLayoutSelector = const FanPageLayout* (*)(u32 width, u32 height, const FanPageLayout* chosen);

constexpr FanLayoutSelector FanPageLayoutSelectors[] = {
    [](u32 width, u32 height, const FanPageLayout* chosen) {
        return width == 1024 && height == 768 ? &FanPageLayout1024 : chosen;
    },
    [](u32 width, u32 height, const FanPageLayout* chosen) {
        const bool wide =
            width == FanPageLayout1920.screenWidth && (height == FanPageLayout1920.screenHeight || height == 1200);
        return wide ? &FanPageLayout1920 : chosen;
    },
};

}  // namespace

const FanPageLayout& ChooseFanPageLayout(u32 screenWidth, u32 screenHeight)
{
    const FanPageLayout* chosen = &FanPageLayout1024;
    for (const FanLayoutSelector select : FanPageLayoutSelectors)
        chosen = select(screenWidth, screenHeight, chosen);
    return *chosen;
}
