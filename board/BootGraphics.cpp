/*
 * Paints the displays black, then uninstalls the ACPI tables whose signature is BGRT. The displays
 * come first, so they are blanked even when an ACPI protocol is missing and the function returns
 * early. The status therefore speaks of the tables alone.
 */
#include "board/BootGraphics.h"

#include <cstring>

#include "board/DebugLog.h"
#include "core/support/Protocols.h"
#include "uefi/AcpiSdt.h"
#include "uefi/AcpiTable.h"
#include "uefi/GraphicsOutput.h"

namespace {

void BlankDisplays()
{
    for (const EfiHandle handle : HandlesWith<EfiGraphicsOutputProtocol>()) {
        auto* display = FindProtocol<EfiGraphicsOutputProtocol>(handle);
        if (!display || !display->mode || !display->mode->info)
            continue;
        EfiGraphicsOutputBltPixel black{};
        // A video fill spreads the one source pixel over the whole rectangle, so the source
        // position and row length stay 0.
        display->Blt(display, &black, BltOperation::VideoFill, 0, 0, 0, 0, display->mode->info->horizontalResolution,
                     display->mode->info->verticalResolution, 0);
    }
}

}  // namespace

EFI_STATUS RemoveFirmwareLogo()
{
    BlankDisplays();
    auto* sdt = TRY(LocateProtocol<EfiAcpiSdtProtocol>());
    auto* tables = TRY(LocateProtocol<EfiAcpiTableProtocol>());
    usize removed = 0;
    for (usize index = 0;;) {
        const void* table = nullptr;
        u32 version = 0;
        usize key = 0;
        if (sdt->GetAcpiTable(index, &table, &version, &key) != EFI_SUCCESS)
            break;
        // Removing a table moves the ones behind it up, so the index stays.
        if (table && std::memcmp(table, "BGRT", 4) == 0 && tables->UninstallAcpiTable(tables, key) == EFI_SUCCESS) {
            ++removed;
            continue;
        }
        // Also passes a BGRT table that could not be uninstalled; staying on it would repeat the
        // loop for ever.
        ++index;
    }
    BoardLog("boot graphics: removed %d of the firmware's tables", removed);
    return removed ? EFI_SUCCESS : EFI_NOT_FOUND;
}
