#include "core/support/ControlColors.h"

namespace {

constinit ControlColors Table = {
    .attributes = {0x70, 0x08, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x01, 0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10}};

}  // namespace

ControlColors& ControlColorTable()
{
    return Table;
}

void DefaultControlColors(ControlColors& colors)
{
    colors = Table;
}

ScopedControlBackground::ScopedControlBackground(u8 background) : saved_(ControlColorTable())
{
    ControlColors& table = ControlColorTable();
    for (const auto slot : {ControlColors::TextBackground, ControlColors::Background2, ControlColors::FocusedBackground,
                            ControlColors::ButtonBackground, ControlColors::Background8, ControlColors::Background14})
        table[slot] = background;
}
