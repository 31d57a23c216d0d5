/*
 * Keeps two fixed layout records and a pointer to the one in force. ChooseBrowserLayout moves the
 * pointer by the screen's size, and CurrentBrowserLayout hands out the same record until the next
 * choice, so positions read in between agree with each other.
 */
#include "tools/browser/BrowserLayout.h"

#include "render/GraphicsContext.h"
#include "render/layout/LayoutTable.h"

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

// Starts at the small record, so CurrentBrowserLayout has a record to return even before the first
// choice; the pointer is never null.
constinit const BrowserLayout* current = &SmallLayout;

}  // namespace

const BrowserLayout& ChooseBrowserLayout()
{
    const GraphicsContext* context = Graphics();
    // Without a graphics context there is no size to compare, and the small record is taken.
    current = context ? &ChooseByScreen(SmallLayout, LargeLayout, context->width, context->height) : &SmallLayout;
    return *current;
}

const BrowserLayout& CurrentBrowserLayout()
{
    return *current;
}
