// The ACPI SDT protocol: walks the tables that the firmware has installed, each with the key that removes it.
#pragma once

#include "uefi/Status.h"

struct EfiAcpiSdtProtocol {
    static constexpr Guid Id = "EB97088E-CFDF-49C6-BE4B-D906A5B20E86"_guid;

    u32 acpiVersion;
    // The table at `index`, counting from 0; EFI_NOT_FOUND past the last. The table stays the firmware's.
    EFI_STATUS(EFIAPI* GetAcpiTable)(usize index, const void** table, u32* version, usize* key);
};
