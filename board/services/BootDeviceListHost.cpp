/*
 * Keeps one shared table of favourite boot rows and writes its filled rows to the debug log.
 * Control passes both ways through that table: its RowsChanged operation logs the rows, and a slot
 * press goes out through SelectDevice, which is null until someone fills it in. Installation
 * clears SelectDevice, so it has to come before that.
 */
#include "board/services/BootDeviceListHost.h"

#include <string>

#include "board/DebugLog.h"
#include "core/support/Protocols.h"

namespace {

std::string Ascii(const std::array<char16_t, 32>& text)
{
    std::string ascii;
    for (const char16_t c : text) {
        if (c == 0)
            break;
        ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return ascii;
}

// What the host shows: one line on the debug log for each filled slot.
void EFIAPI RowsChanged()
{
    const BootDeviceListHostProtocol& host = BoardBootDeviceList();
    for (usize slot = 0; slot < host.rows.size(); ++slot) {
        const BootDeviceListRow row = host.rows[slot];
        if (row.name[0] != 0)
            BoardLog("favourites: slot %d is %a, boot menu entry %d, kind %d", slot + 1, Ascii(row.name).c_str(),
                     row.bootMenuIndex, row.deviceKind);
    }
}

}  // namespace

BootDeviceListHostProtocol& BoardBootDeviceList()
{
    static constinit BootDeviceListHostProtocol host{.SelectDevice = nullptr, .RowsChanged = RowsChanged, .rows = {}};
    return host;
}

EFI_STATUS InstallBootDeviceListHost()
{
    BoardBootDeviceList().SelectDevice = nullptr;
    return InstallProtocolOnce(BoardBootDeviceList());
}

EFI_STATUS SelectBoardFavoriteSlot(u8 slot)
{
    BootDeviceListHostProtocol& host = BoardBootDeviceList();
    if (!host.SelectDevice)
        return EFI_NOT_READY;
    const EFI_STATUS status = host.SelectDevice(slot);
    // The rows are logged whatever the operation returned, so the log shows how they stand after a
    // failure too.
    RowsChanged();
    return status;
}
