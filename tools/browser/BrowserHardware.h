// What the browser's items read of the chipset directly: PCI configuration space through the memory-mapped window,
// and the strap pads' levels. The bus of a board slot is GetSlotBusNumber's.
#pragma once

#include "Result.h"
#include "uefi/Types.h"

struct PciLocation {
    u8 bus;
    u8 device;
    u8 function;
};

u32 ReadPciConfig32(PciLocation at, u16 offset);
u16 ReadPciConfig16(PciLocation at, u16 offset);
u8 ReadPciConfig8(PciLocation at, u16 offset);
void WritePciConfig32(PciLocation at, u16 offset, u32 value);
void WritePciConfig16(PciLocation at, u16 offset, u16 value);

// A strap pad's input level by its selector: 0 and 11 name pads; any other selector reads as 0.
u8 ReadStrapPadLevel(u8 selector);

// A locator word's four signed 12-bit fields: added to y, x, height and width.
struct RectAdjustment {
    i32 dy;
    i32 dx;
    i32 dheight;
    i32 dwidth;
};
RectAdjustment DecodeRectAdjustment(u64 word);

// A controller's memory base as read from its BAR (before masking): 0 or all ones is an absent controller, which is
// never accessed.
inline bool IsUsableBar(u32 bar)
{
    return bar != 0 && bar != 0xFFFFFFFF;
}
