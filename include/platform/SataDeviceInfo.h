// The platform's collected data of the SATA devices, and the signal that it has been collected.
#pragma once

#include "uefi/Status.h"

struct SataDeviceInfoProtocol {
    static constexpr Guid Id = "FE0DB1E7-D9E3-4311-9B0D-D7BEAECF30A9"_guid;

    u64 revision;
    void* devices;  // Null until collected.
    EFI_STATUS(EFIAPI* Collect)(SataDeviceInfoProtocol* self, void** devices);
};
static_assert(sizeof(SataDeviceInfoProtocol) == 24);

// Installed without an interface once the data is there.
inline constexpr Guid SataInfoReadyProtocolGuid = "BFA55D7E-E5E4-494C-AB94-308F18AB8F1A"_guid;
