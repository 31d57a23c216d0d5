// The Loaded Image protocol: where an image came from and where it lies in memory.
#pragma once

#include "uefi/BootServices.h"

struct EfiSystemTable;

struct EfiLoadedImageProtocol {
    static constexpr Guid Id = "5B1B31A1-9562-11D2-8E3F-00A0C969723B"_guid;

    u32 revision;
    EfiHandle parentHandle;
    EfiSystemTable* systemTable;
    EfiHandle deviceHandle;
    const EfiDevicePath* filePath;  // Relative to the device, e.g. the file's node in a firmware volume.
    void* reserved;
    u32 loadOptionsSize;
    void* loadOptions;
    void* imageBase;
    u64 imageSize;
    MemoryType imageCodeType;
    MemoryType imageDataType;
    EFI_STATUS(EFIAPI* Unload)(EfiHandle image);
};
static_assert(sizeof(EfiLoadedImageProtocol) == 96);
