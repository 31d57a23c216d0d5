/*
 * Builds a monitor's EDID block in memory and serves it through the function table of a PCI
 * device. The constructor fills the EDID region and the configuration bytes once, and the read
 * callbacks only copy out of them. Firmware code holds just the protocol pointer, so the callbacks
 * that need data find the adapter again through the owner stored beside the protocol.
 */
#include "tests/firmware/DisplayAdapter.h"

#include <cstring>

namespace hosted {

namespace {

constexpr u8 EdidBar = 2;

// The widths count up as powers of two, so Uint8 gives 1 byte and Uint64 gives 8. Callers refuse
// anything above Uint64 before they rely on the result.
usize WidthBytes(PciIoWidth width)
{
    return usize{1} << static_cast<u32>(width);
}

}  // namespace

std::array<u8, 128> MonitorEdid(u32 width, u32 height)
{
    std::array<u8, 128> edid{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    // Maker "HST", product 1, made in week 1 of 2024, EDID 1.4, digital input of 8 bits a colour.
    const u16 maker = ('H' - '@') << 10 | ('S' - '@') << 5 | ('T' - '@');
    // Each letter takes five bits, with A as 1: H, S and T are 8, 19 and 20, which pack to 0x2274.
    // EDID keeps this field high byte first, unlike its other numbers.
    edid[8] = static_cast<u8>(maker >> 8);
    edid[9] = static_cast<u8>(maker);
    edid[10] = 1;
    edid[16] = 1;
    edid[17] = 2024 - 1990;
    edid[18] = 1;
    edid[19] = 4;
    edid[20] = 0xA5;
    edid[21] = 52;
    edid[22] = 29;
    edid[23] = 120;
    // RGB colour, and the first detailed timing is the preferred one.
    edid[24] = 0x06;
    // A pair of 0x01 bytes marks a standard timing slot as unused.
    for (usize i = 38; i < 54; i += 2)
        edid[i] = edid[i + 1] = 0x01;

    // The preferred timing, with the blanking of reduced-blanking timings at 60 Hz.
    constexpr u32 horizontalBlank = 160;
    constexpr u32 verticalBlank = 30;
    // The clock counts units of 10 kHz: 1920 by 1080 gives 2080 * 1110 * 60 / 10,000 = 13852,
    // stored as 0x1C, 0x36.
    const u32 clock = (width + horizontalBlank) * (height + verticalBlank) * 60 / 10'000;
    u8* timing = &edid[54];
    timing[0] = static_cast<u8>(clock);
    timing[1] = static_cast<u8>(clock >> 8);
    timing[2] = static_cast<u8>(width);
    timing[3] = static_cast<u8>(horizontalBlank);
    // The high bits of the active size share a byte with those of the blanking: a width of 1920 is
    // 0x780, so 0x80 goes in byte 2 and 0x70 here.
    timing[4] = static_cast<u8>((width >> 8) << 4 | horizontalBlank >> 8);
    timing[5] = static_cast<u8>(height);
    timing[6] = static_cast<u8>(verticalBlank);
    timing[7] = static_cast<u8>((height >> 8) << 4 | verticalBlank >> 8);
    timing[8] = 48;
    timing[9] = 32;
    timing[10] = 3 << 4 | 6;
    timing[17] = 0x1A;

    // The monitor's name, then two descriptors that say nothing.
    const u8 name[18] = {0, 0, 0, 0xFC, 0, 'H', 'o', 's', 't', 'e', 'd', '\n', ' ', ' ', ' ', ' ', ' ', ' '};
    std::memcpy(&edid[72], name, sizeof(name));
    edid[93] = edid[111] = 0x10;

    u8 sum = 0;
    for (usize i = 0; i < 127; ++i)
        sum = static_cast<u8>(sum + edid[i]);
    // All 128 bytes must add up to 0 modulo 256; a sum of 0 wraps to a checksum of 0.
    edid[127] = static_cast<u8>(0x100 - sum);
    return edid;
}

DisplayAdapter::DisplayAdapter(u32 monitorWidth, u32 monitorHeight)
{
    instance_.protocol = {};
    instance_.protocol.Mem = {MemRead, Unsupported};
    instance_.protocol.Io = {Unsupported, Unsupported};
    instance_.protocol.Pci = {ConfigRead, ConfigWrite};
    instance_.protocol.GetLocation = GetLocation;
    // Of casts the protocol pointer back to the Instance, so the protocol must stay its first
    // member, and the adapter must not move while the protocol is in use.
    instance_.owner = this;
    const auto edid = MonitorEdid(monitorWidth, monitorHeight);
    std::memcpy(edidRegion_.data(), edid.data(), edid.size());
    // The emulator's standard display adapter: its ids, and the class of a VGA controller.
    config_[0] = 0x34;
    config_[1] = 0x12;
    config_[2] = 0x11;
    config_[3] = 0x11;
    config_[0x0B] = 0x03;
}

DisplayAdapter& DisplayAdapter::Of(EfiPciIoProtocol* self)
{
    return *reinterpret_cast<Instance*>(self)->owner;
}

EFI_STATUS EFIAPI DisplayAdapter::MemRead(EfiPciIoProtocol* self, PciIoWidth width, u8 bar, u64 offset, usize count,
                                          void* buffer)
{
    if (!buffer || width > PciIoWidth::Uint64)
        return EFI_INVALID_PARAMETER;
    if (bar != EdidBar)
        return EFI_UNSUPPORTED;
    const auto& region = Of(self).edidRegion_;
    const usize size = WidthBytes(width) * count;
    // Testing the offset first keeps the subtraction from wrapping below zero. A read may end
    // exactly at the end of the region.
    if (offset % WidthBytes(width) != 0 || offset > region.size() || size > region.size() - offset)
        return EFI_INVALID_PARAMETER;
    std::memcpy(buffer, region.data() + offset, size);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DisplayAdapter::Unsupported(EfiPciIoProtocol*, PciIoWidth, u8, u64, usize, void*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI DisplayAdapter::ConfigRead(EfiPciIoProtocol* self, PciIoWidth width, u32 offset, usize count,
                                             void* buffer)
{
    if (!buffer || width > PciIoWidth::Uint64)
        return EFI_INVALID_PARAMETER;
    const auto& config = Of(self).config_;
    const usize size = WidthBytes(width) * count;
    if (offset > config.size() || size > config.size() - offset)
        return EFI_UNSUPPORTED;
    std::memcpy(buffer, config.data() + offset, size);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DisplayAdapter::ConfigWrite(EfiPciIoProtocol*, PciIoWidth, u32, usize, void*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI DisplayAdapter::GetLocation(EfiPciIoProtocol*, usize* segment, usize* bus, usize* device,
                                              usize* function)
{
    if (!segment || !bus || !device || !function)
        return EFI_INVALID_PARAMETER;
    *segment = 0;
    *bus = 0;
    *device = 2;
    *function = 0;
    return EFI_SUCCESS;
}

}  // namespace hosted
