#include "post/BgrtTable.h"

#include "core/support/Protocols.h"
#include "uefi/AcpiTable.h"

namespace {

struct InstalledBgrt {
    BootGraphicsTable table{};
    usize key = 0;
    bool present = false;  // Whether a table was ever published; it stays ours while uninstalled.
    bool installed = false;
};

constinit InstalledBgrt installed;

// The table's status is 0 or 1, so taking the bit away moves the checksum up by one.
void ClearStatus()
{
    if (installed.table.status == 0)
        return;
    installed.table.checksum = static_cast<u8>(installed.table.checksum + installed.table.status);
    installed.table.status = 0;
}

EFI_STATUS Install(EfiAcpiTableProtocol& acpi)
{
    installed.key = 0;
    const EFI_STATUS status = acpi.InstallAcpiTable(&acpi, &installed.table, sizeof(installed.table), &installed.key);
    installed.installed = Succeeded(status);
    return status;
}

}  // namespace

EFI_STATUS PublishBgrtTable(const BootGraphicsTable& table)
{
    auto* acpi = TRY(LocateProtocol<EfiAcpiTableProtocol>());
    // Two tables would leave the operating system to guess which one is true.
    if (installed.installed)
        acpi->UninstallAcpiTable(acpi, installed.key);
    installed.installed = false;
    installed.table = table;
    installed.present = true;
    return Install(*acpi);
}

EFI_STATUS InvalidateBgrt()
{
    if (!installed.present)
        return EFI_SUCCESS;
    ClearStatus();
    auto* acpi = TRY(LocateProtocol<EfiAcpiTableProtocol>());
    if (installed.installed) {
        TRY(acpi->UninstallAcpiTable(acpi, installed.key));
        installed.installed = false;
    }
    return Install(*acpi);
}

void UninstallBgrt()
{
    auto* acpi = FindProtocol<EfiAcpiTableProtocol>();
    if (installed.installed && acpi && Succeeded(acpi->UninstallAcpiTable(acpi, installed.key)))
        installed.installed = false;
}

void ReinstallBgrtNotDisplayed()
{
    if (!installed.present)
        return;
    ClearStatus();
    if (auto* acpi = FindProtocol<EfiAcpiTableProtocol>(); acpi && !installed.installed)
        Install(*acpi);
}

void WithdrawBgrt()
{
    UninstallBgrt();
    installed = {};
}
