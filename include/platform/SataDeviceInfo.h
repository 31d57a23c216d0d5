// The platform's collected data of the SATA devices, and the signal that it has been collected; and the drive on a
// port of a SATA controller, found and described in texts.
#pragma once

#include <cstddef>

#include "uefi/Status.h"

struct SataDeviceInfoProtocol {
    static constexpr Guid Id = "FE0DB1E7-D9E3-4311-9B0D-D7BEAECF30A9"_guid;

    // Each gives a new ASCII text in pool memory that the caller frees.
    using TextOperation = EFI_STATUS(EFIAPI*)(void* device, char** text);

    u64 revision;   // Its low 32 bits are the first argument of Find.
    void* devices;  // Null until collected; the second argument of Find.
    EFI_STATUS(EFIAPI* Collect)(SataDeviceInfoProtocol* self, void** devices);
    // Fills *found with the service's record of the drive on that port; the record stays the service's.
    EFI_STATUS(EFIAPI* Find)(u32 first, u64 second, u8 bus, u8 device, u8 function, u8 port, u8 type, void** found);
    TextOperation Model;
    TextOperation SerialNumber;
    TextOperation Size;
    TextOperation UdmaMode;
    TextOperation MaximumLinkSpeed;
    TextOperation SmartStatus;
};
static_assert(offsetof(SataDeviceInfoProtocol, Collect) == 16 && offsetof(SataDeviceInfoProtocol, Find) == 24);
static_assert(offsetof(SataDeviceInfoProtocol, Model) == 32 && offsetof(SataDeviceInfoProtocol, SmartStatus) == 72);

// Installed without an interface once the data is there.
inline constexpr Guid SataInfoReadyProtocolGuid = "BFA55D7E-E5E4-494C-AB94-308F18AB8F1A"_guid;

// In a device record of Find: a non-zero u32 here marks a drive without a size, such as an optical one.
inline constexpr usize SataDeviceNoSizeOffset = 524;
