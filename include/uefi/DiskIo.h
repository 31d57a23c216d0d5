// The Disk I/O protocol: a disk or a partition as bytes at any offset.
#pragma once

#include "uefi/Status.h"

struct EfiDiskIoProtocol {
    static constexpr Guid Id = "CE345171-BA0B-11D2-8E4F-00A0C969723B"_guid;
    static constexpr u64 Revision = 0x00010000;

    u64 revision;
    EFI_STATUS(EFIAPI* ReadDisk)(EfiDiskIoProtocol* self, u32 mediaId, u64 offset, usize bufferSize, void* buffer);
    EFI_STATUS(EFIAPI* WriteDisk)(EfiDiskIoProtocol* self, u32 mediaId, u64 offset, usize bufferSize,
                                  const void* buffer);
};
static_assert(sizeof(EfiDiskIoProtocol) == 24);
