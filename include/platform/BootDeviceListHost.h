// The favourite boot devices' host: another driver that lists them in its own user interface. This driver fills its
// rows and its operation slot; the host calls back to fill or edit a slot.
#pragma once

#include <array>
#include <cstddef>

#include "uefi/Status.h"

struct [[gnu::packed]] BootDeviceListRow {
    u8 bootMenuIndex;
    u8 deviceKind;
    std::array<char16_t, 32> name;  // Empty for an empty slot.
    std::array<char16_t, 32> description;
};
static_assert(sizeof(BootDeviceListRow) == 130);

inline constexpr usize FavoriteSlotCount = 8;

struct BootDeviceListHostProtocol {
    static constexpr Guid Id = "0924B314-BA5D-4547-AC44-1FC99E035041"_guid;

    EFI_STATUS(EFIAPI* SelectDevice)(u8 slot);  // Filled by this driver.
    void(EFIAPI* RowsChanged)();                // Called by this driver once it has filled the rows.
    std::array<BootDeviceListRow, FavoriteSlotCount> rows;
};
static_assert(offsetof(BootDeviceListHostProtocol, rows) == 16);
