#include "render/BoxStyle.h"

#include "render/Shapes.h"

void DrawBoxOutline(Surface surface, const Rect& rect, i32 radius, BoxStyle style, u32 colour)
{
    if (Has(style, BoxStyle::Outline))
        DrawRect(surface, rect, colour);
    else if (Has(style, BoxStyle::RoundedOutline))
        DrawRoundedRect(surface, rect, radius, colour);
    else if (Has(style, BoxStyle::TopRoundedOutline))
        DrawTopRoundedRect(surface, rect, radius, colour);
    else if (Has(style, BoxStyle::BottomRoundedOutline))
        DrawBottomRoundedRect(surface, rect, radius, colour);
}
