#include "core/support/ControlColors.h"

namespace {

constinit ControlColors Table = DefaultControlColorValues;

}  // namespace

ControlColors& ControlColorTable()
{
    return Table;
}

void DefaultControlColors(ControlColors& colors)
{
    colors = Table;
}

FrameColorPatch::FrameColorPatch(u8 background) : saved_(Table)
{
    Table.textBackground = background;
    Table.optionBackground = background;
    Table.focusBackground = background;
    Table.buttonBackground = background;
    Table.selectedBackground = background;
    Table.disabledBackground = background;
}
