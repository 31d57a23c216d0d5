// The ACPI table service of a test's platform: it keeps the tables that the operating system would find, by key.
#pragma once

#include <map>
#include <vector>

#include "uefi/AcpiTable.h"

struct AcpiTables {
    EfiAcpiTableProtocol protocol{Install, Uninstall};
    std::map<usize, std::vector<u8>> tables;
    usize nextKey = 1;
    EFI_STATUS installStatus = EFI_SUCCESS;  // What the next installations answer.

    static AcpiTables& Of(EfiAcpiTableProtocol* self) { return *reinterpret_cast<AcpiTables*>(self); }
    static EFI_STATUS EFIAPI Install(EfiAcpiTableProtocol* self, const void* table, usize size, usize* key)
    {
        AcpiTables& all = Of(self);
        if (Failed(all.installStatus))
            return all.installStatus;
        *key = all.nextKey++;
        all.tables[*key].assign(static_cast<const u8*>(table), static_cast<const u8*>(table) + size);
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI Uninstall(EfiAcpiTableProtocol* self, usize key)
    {
        return Of(self).tables.erase(key) ? EFI_SUCCESS : EFI_NOT_FOUND;
    }
};
