// The board's description of its processor.
#pragma once

#include <cstddef>

#include "uefi/Status.h"

struct CpuInfoRecord {
    u8 reserved[16];
    const char* brandString;  // ASCII, NUL-terminated, as the processor names itself.
};
static_assert(offsetof(CpuInfoRecord, brandString) == 16);

struct CpuInfoProtocol {
    static constexpr Guid Id = "F109F361-370C-4D9C-B1AB-7CA2D4C8B3FF"_guid;

    // Package 0 is the first processor; the record stays the service's.
    EFI_STATUS(EFIAPI* GetInfo)(CpuInfoProtocol* self, usize package, CpuInfoRecord** info);
};
