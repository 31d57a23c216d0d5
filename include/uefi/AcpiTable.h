// The ACPI Table protocol: installs and removes tables of the firmware's ACPI description.
#pragma once

#include "uefi/Types.h"

struct EfiAcpiTableProtocol {
    static constexpr Guid Id = "FFE06BDD-6107-46A6-7BB2-5A9C7EC5275C"_guid;

    EFI_STATUS(EFIAPI* InstallAcpiTable)(EfiAcpiTableProtocol* self, const void* table, usize size, usize* key);
    EFI_STATUS(EFIAPI* UninstallAcpiTable)(EfiAcpiTableProtocol* self, usize key);
};
static_assert(sizeof(EfiAcpiTableProtocol) == 16);
