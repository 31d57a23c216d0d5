// The platform's service that places data in the legacy BIOS region below 1 MiB.
#pragma once

#include "uefi/Status.h"

// Where a copy was placed and how many bytes it took.
struct LegacyRegionPlacement {
    u64 address;
    u64 size;
};
static_assert(sizeof(LegacyRegionPlacement) == 16);

struct LegacyRegionCopyProtocol {
    static constexpr Guid Id = "01FA319E-C36C-4F19-9D9D-D0290DBEE928"_guid;

    EFI_STATUS(EFIAPI* Reserved)(LegacyRegionCopyProtocol* self);
    // Copies `size` bytes aligned to `alignment`; fills `placed`, when given, with where they went.
    EFI_STATUS(EFIAPI* Copy)(const void* data, usize alignment, usize size, LegacyRegionPlacement* placed);
};
static_assert(sizeof(LegacyRegionCopyProtocol) == 16);
