#include "tools/browser/BrowserLayout.h"

#include <array>

#include "render/GraphicsContext.h"

namespace {

constexpr BrowserLayout SmallLayout{.pictureX = 125,
                                    .pictureY = 80,
                                    .textX = 25,
                                    .textY = 514,
                                    .lineSpacing = 25,
                                    .lineLength = 193,
                                    .marginX = 10,
                                    .marginY = 10,
                                    .textFontWidth = 16,
                                    .textFontHeight = 16,
                                    .unread = {}};

constexpr BrowserLayout LargeLayout{.pictureX = 656,
                                    .pictureY = 236,
                                    .textX = 25,
                                    .textY = 510,
                                    .lineSpacing = 32,
                                    .lineLength = 193,
                                    .marginX = 20,
                                    .marginY = 20,
                                    .textFontWidth = 20,
                                    .textFontHeight = 20,
                                    .unread = {}};

struct LayoutChoice {
    u32 width;
    u32 height;
    const BrowserLayout* layout;
};

constexpr std::array LayoutChoices{
    LayoutChoice{1920, 1080, &LargeLayout},
    LayoutChoice{1920, 1200, &LargeLayout},
};

constinit const BrowserLayout* current = &SmallLayout;

}  // namespace

const BrowserLayout& ChooseBrowserLayout()
{
    current = &SmallLayout;
    if (const GraphicsContext* context = Graphics()) {
        for (const LayoutChoice& choice : LayoutChoices)
            if (u32(context->width) == choice.width && u32(context->height) == choice.height) {
                current = choice.layout;
                break;
            }
    }
    return *current;
}

const BrowserLayout& CurrentBrowserLayout()
{
    return *current;
}
