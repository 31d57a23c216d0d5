// The DXE services table, which the firmware puts in the configuration table. Services that nothing here calls keep
// their place as untyped pointers.
#pragma once

#include "uefi/BootServices.h"

struct EfiDxeServices {
    static constexpr Guid Id = "05AD34BA-6F02-4214-952E-4DA0398E2BB9"_guid;
    static constexpr u64 Signature = 0x565245535F455844;  // "DXE_SERV"

    EfiTableHeader header;

    void* AddMemorySpace;
    void* AllocateMemorySpace;
    void* FreeMemorySpace;
    void* RemoveMemorySpace;
    void* GetMemorySpaceDescriptor;
    void* SetMemorySpaceAttributes;
    void* GetMemorySpaceMap;
    void* AddIoSpace;
    void* AllocateIoSpace;
    void* FreeIoSpace;
    void* RemoveIoSpace;
    void* GetIoSpaceDescriptor;
    void* GetIoSpaceMap;

    // Loads and starts the drivers of every volume that has been added and whose dependencies are met.
    // EFI_NOT_FOUND when there was nothing to start.
    EFI_STATUS(EFIAPI* Dispatch)();
    EFI_STATUS(EFIAPI* Schedule)(EfiHandle firmwareVolume, const Guid* file);
    EFI_STATUS(EFIAPI* Trust)(EfiHandle firmwareVolume, const Guid* file);
    // Makes a volume in memory known to the dispatcher; the memory must stay as long as the volume is used.
    EFI_STATUS(EFIAPI* ProcessFirmwareVolume)(const void* header, usize size, EfiHandle* firmwareVolume);
    void* SetMemorySpaceCapabilities;
};
static_assert(sizeof(EfiDxeServices) == 168);
