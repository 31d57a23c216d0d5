/*
 * Reads the monitor's EDID from the display adapter's memory and publishes it on the graphics
 * output's handle. InstallDisplayEdid walks from each output to its PCI adapter, and the first
 * adapter with an EDID ends the search. The timing decoded on the way is just logged, so an EDID
 * without a preferred timing is published all the same.
 */
#include "board/services/DisplayEdid.h"

#include <algorithm>
#include <array>

#include "board/DebugLog.h"
#include "core/support/DevicePath.h"
#include "core/support/Protocols.h"
#include "uefi/EdidActive.h"
#include "uefi/GraphicsOutput.h"
#include "uefi/PciIo.h"

namespace {

constexpr usize EdidBlockSize = 128;
constexpr std::array<u8, 8> EdidHeader{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr usize FeatureSupport = 24;
constexpr u8 PreferredTimingMode = 0x02;
constexpr usize ExtensionCount = 126;
constexpr usize FirstDetailedTiming = 54;

// The emulator's display adapter shows its monitor's EDID at the start of its third memory BAR.
constexpr u8 EdidBar = 2;

Result<Buffer> ReadAdapterEdid(EfiPciIoProtocol& pci)
{
    auto edid = TRY(Buffer::Allocate(EdidBlockSize * 2));
    // The count is in 32-bit units: 128 / 4 = 32 reads fill the first block.
    TRY(pci.Mem.Read(&pci, PciIoWidth::Uint32, EdidBar, 0, EdidBlockSize / 4, edid.data()));
    if (!std::ranges::equal(std::span(edid).first(EdidHeader.size()), EdidHeader))
        return Error(EFI_NOT_FOUND);
    // This byte counts the extension blocks. With 0 the result is cut to 128 bytes; any other
    // count gives 256.
    if (edid[ExtensionCount] == 0) {
        edid.Truncate(EdidBlockSize);
        return edid;
    }
    // One extension block is as far as this adapter goes.
    TRY(pci.Mem.Read(&pci, PciIoWidth::Uint32, EdidBar, EdidBlockSize, EdidBlockSize / 4, edid.data() + EdidBlockSize));
    return edid;
}

// Kept for as long as the machine runs: the protocol points at it.
constinit EfiEdidActiveProtocol active{};

}  // namespace

Result<PreferredTiming> ReadPreferredTiming(Bytes edid)
{
    // The size check guards the fixed offsets below. Bytes that are no EDID give a different error
    // from an EDID that marks no preferred timing.
    if (edid.size() < EdidBlockSize || !std::ranges::equal(edid.first(EdidHeader.size()), EdidHeader))
        return Error(EFI_COMPROMISED_DATA);
    if (!(edid[FeatureSupport] & PreferredTimingMode))
        return Error(EFI_NOT_FOUND);
    const Bytes timing = edid.subspan(FirstDetailedTiming, 18);
    // Each size has its low eight bits in one byte and its high four in the upper half of another.
    // For a width with bytes 0x80 and 0x70, 0x700 + 0x80 = 1920.
    return PreferredTiming{
        .width = ((timing[4] & 0xF0u) << 4) + timing[2],
        .height = ((timing[7] & 0xF0u) << 4) + timing[5],
    };
}

EFI_STATUS InstallDisplayEdid()
{
    for (const EfiHandle output : HandlesWith<EfiGraphicsOutputProtocol>()) {
        const auto path = DevicePath::OfHandle(output);
        if (!path)
            continue;
        const auto adapter = LocateDevicePath(EfiPciIoProtocol::Id, *path);
        if (!adapter)
            continue;
        auto* pci = TRY(HandleProtocol<EfiPciIoProtocol>(adapter->handle));
        auto edid = ReadAdapterEdid(*pci);
        if (!edid) {
            BoardLog("display: the adapter shows no EDID (%r)", edid.error());
            continue;
        }
        if (const EfiGraphicsOutputModeInformation* mode = FindProtocol<EfiGraphicsOutputProtocol>(output)->mode->info)
            BoardLog("display: the firmware shows %dx%d", mode->horizontalResolution, mode->verticalResolution);
        if (const auto timing = ReadPreferredTiming(*edid))
            BoardLog("display: EDID of %d bytes, preferred timing %dx%d", edid->size(), timing->width, timing->height);
        active = EfiEdidActiveProtocol{static_cast<u32>(edid->size()), edid->data()};
        // The protocol now points at these bytes, so the buffer gives up ownership; otherwise they
        // would be freed on return.
        static_cast<void>(edid->Release());
        return StatusOf(InstallProtocol(active, output));
    }
    BoardLog("display: no graphics output on a PCI display adapter, so no EDID");
    return EFI_NOT_FOUND;
}
