// The Loaded Image protocol, which the firmware installs on every image's handle.
#pragma once

#include "uefi/SystemTable.h"

struct EfiLoadedImageProtocol {
    static constexpr Guid Id = "5B1B31A1-9562-11D2-8E3F-00A0C969723B"_guid;
    static constexpr u32 Revision = 0x1000;

    u32 revision;
    EfiHandle parentHandle;
    EfiSystemTable* systemTable;

    // Where the image came from: the device, and the rest of the path on it.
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
static_assert(offsetof(EfiLoadedImageProtocol, imageBase) == 64);

// The whole device path of the image's file, as it was loaded.
struct EfiLoadedImageDevicePathProtocol {
    static constexpr Guid Id = "BC62157E-3E33-4FEC-9920-2D3B36D750DF"_guid;
};
