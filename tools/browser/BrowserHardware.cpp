/*
 * Reaches PCI configuration space and the strap pads through memory accesses, and unpacks the
 * adjustment words of table rows.
 */
#include "tools/browser/BrowserHardware.h"

#include "runtime/Hardware.h"

namespace {

constexpr u64 PciWindow = 0xE0000000;
constexpr u64 StrapPadA = 0xFDAE0458;  // Selector 11.
constexpr u64 StrapPadB = 0xFDAE0580;  // Selector 0.

u64 ConfigAddress(PciLocation at, u16 offset)
{
    // Bus 1, device 2, function 3, offset 0x10 gives 0xE0113010. The masks keep an oversized part
    // out of its neighbour's bits.
    return PciWindow + (u64{at.bus} << 20) + (u64{at.device & 0x1Fu} << 15) + (u64{at.function & 0x7u} << 12) +
           (offset & 0xFFFu);
}

i32 Signed12(u64 field)
{
    // Two's complement in 12 bits: 0x7FF stays 2047, 0xFFE becomes -2.
    const i32 value = static_cast<i32>(field & 0xFFF);
    return value >= 0x800 ? value - 0x1000 : value;
}

}  // namespace

u32 ReadPciConfig32(PciLocation at, u16 offset)
{
    return Hardware::ReadMemory<u32>(ConfigAddress(at, offset));
}

u16 ReadPciConfig16(PciLocation at, u16 offset)
{
    return Hardware::ReadMemory<u16>(ConfigAddress(at, offset));
}

u8 ReadPciConfig8(PciLocation at, u16 offset)
{
    return Hardware::ReadMemory<u8>(ConfigAddress(at, offset));
}

void WritePciConfig32(PciLocation at, u16 offset, u32 value)
{
    Hardware::WriteMemory<u32>(ConfigAddress(at, offset), value);
}

void WritePciConfig16(PciLocation at, u16 offset, u16 value)
{
    Hardware::WriteMemory<u16>(ConfigAddress(at, offset), value);
}

u8 ReadStrapPadLevel(u8 selector)
{
    if (selector != 0 && selector != 11)
        return 0;
    // The level is bit 1 of the pad's register.
    return (Hardware::ReadMemory<u32>(selector == 0 ? StrapPadB : StrapPadA) >> 1) & 1;
}

RectAdjustment DecodeRectAdjustment(u64 word)
{
    // The M.2 rows' 0xBA000F39 gives dy -199, dx 0, dheight 186 and dwidth 0.
    return {Signed12(word), Signed12(word >> 12), Signed12(word >> 24), Signed12(word >> 36)};
}
