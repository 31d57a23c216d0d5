// The board's description of its processor.
#pragma once

#include <cstddef>

#include "uefi/Status.h"

// One cache of the processor; a list of them ends with a descriptor of type 0.
struct [[gnu::packed]] CpuCacheDescriptor {
    u8 type;  // 1 data, 2 instruction, 3 unified; 0 ends the list.
    u8 level;
    u8 reserved1[2];
    u32 sizeKb;
    u8 reserved2[4];
};
static_assert(sizeof(CpuCacheDescriptor) == 12 && offsetof(CpuCacheDescriptor, sizeKb) == 4);

struct CpuInfoRecord {
    u8 reserved1[16];
    const char* brandString;  // ASCII, NUL-terminated, as the processor names itself.
    u8 reserved2[8];
    u32 frequencyMhz;
    u8 reserved3[12];
    const CpuCacheDescriptor* caches;
};
static_assert(offsetof(CpuInfoRecord, brandString) == 16 && offsetof(CpuInfoRecord, frequencyMhz) == 32);
static_assert(offsetof(CpuInfoRecord, caches) == 48);

struct CpuInfoProtocol {
    static constexpr Guid Id = "F109F361-370C-4D9C-B1AB-7CA2D4C8B3FF"_guid;

    // Package 0 is the first processor; the record stays the service's.
    EFI_STATUS(EFIAPI* GetInfo)(CpuInfoProtocol* self, usize package, CpuInfoRecord** info);
};
