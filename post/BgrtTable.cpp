#include "post/BgrtTable.h"

#include <algorithm>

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

// Who made the table, as the ACPI header names it.
constexpr std::string_view OemId = "KOLVAR";
constexpr std::string_view OemTableId = "Z O R ";
constexpr u32 OemRevision = 0x01072009;
constexpr std::string_view CreatorId = "ZOR ";
constexpr u32 CreatorRevision = 0x00010013;

template <usize N>
void CopyId(char (&field)[N], std::string_view text)
{
    std::ranges::fill(field, '\0');
    std::ranges::copy(text.substr(0, N), field);
}

}  // namespace

BootGraphicsTable BuildBgrtTable(u64 imageAddress, u32 x, u32 y, bool displayed)
{
    BootGraphicsTable table{};
    CopyId(table.signature, "BGRT");
    table.length = sizeof(table);
    table.revision = 1;
    CopyId(table.oemId, OemId);
    CopyId(table.oemTableId, OemTableId);
    table.oemRevision = OemRevision;
    CopyId(table.creatorId, CreatorId);
    table.creatorRevision = CreatorRevision;
    table.version = 1;
    table.status = displayed ? 1 : 0;
    table.imageType = 0;  // A bitmap.
    table.imageAddress = imageAddress;
    table.offsetX = x;
    table.offsetY = y;
    table.checksum = static_cast<u8>(-SumBytes(BytesOf(table)));
    return table;
}

EFI_STATUS PublishBgrtTable(const BootGraphicsTable& table)
{
    auto* acpi = TRY(LocateProtocol<EfiAcpiTableProtocol>());
    // Two tables would leave the operating system to guess which one is true.
    if (installed.installed)
        acpi->UninstallAcpiTable(acpi, installed.key);
    installed.installed = false;
    installed.table = table;
    installed.present = true;
    const EFI_STATUS status = Install(*acpi);
    // The caller keeps the picture only for a table that stands: one that failed is none, and must never be
    // installed later with a picture that is gone.
    if (Failed(status))
        installed = {};
    return status;
}

EFI_STATUS InvalidateBgrt()
{
    if (!installed.present)
        return EFI_SUCCESS;
    ClearStatus();
    auto* acpi = TRY(LocateProtocol<EfiAcpiTableProtocol>());
    // A table taken away around a legacy boot comes back only through its own reinstallation.
    if (!installed.installed)
        return EFI_NOT_FOUND;
    TRY(acpi->UninstallAcpiTable(acpi, installed.key));
    installed.installed = false;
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

void ForgetBgrt()
{
    installed = {};
}

void WithdrawBgrt()
{
    UninstallBgrt();
    installed = {};
}
