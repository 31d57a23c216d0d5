/*
 * The screen's own layout wins; otherwise 1920 by 1080 or 1200 takes LayoutTable1920, and anything
 * else, even no screen, LayoutTable1024.
 */
#include "render/text/TextLayout.h"

#include "render/GraphicsContext.h"

const LayoutTable& CurrentLayoutTable()
{
    const GraphicsContext* context = Graphics();
    if (context && context->layout)
        return *context->layout;
    if (context && context->width == 1920 && (context->height == 1080 || context->height == 1200))
        return LayoutTable1920;
    return LayoutTable1024;
}
