// The Block I/O protocol: a disk or a partition as blocks.
#pragma once

#include "uefi/Status.h"

struct EfiBlockIoMedia {
    u32 mediaId;
    bool removableMedia;
    bool mediaPresent;
    bool logicalPartition;
    bool readOnly;
    bool writeCaching;
    u32 blockSize;
    u32 ioAlign;
    u64 lastBlock;
    // Revision 2 and later.
    u64 lowestAlignedLba;
    u32 logicalBlocksPerPhysicalBlock;
    // Revision 3.
    u32 optimalTransferLengthGranularity;
};
static_assert(sizeof(EfiBlockIoMedia) == 48 && offsetof(EfiBlockIoMedia, lastBlock) == 24);

struct EfiBlockIoProtocol {
    static constexpr Guid Id = "964E5B21-6459-11D2-8E39-00A0C969723B"_guid;
    static constexpr u64 Revision = 0x00010000;
    static constexpr u64 Revision3 = 0x0002001F;

    u64 revision;
    EfiBlockIoMedia* media;
    EFI_STATUS(EFIAPI* Reset)(EfiBlockIoProtocol* self, bool extendedVerification);
    // `bufferSize` is a multiple of the block size. EFI_MEDIA_CHANGED when `mediaId` is no longer the medium's.
    EFI_STATUS(EFIAPI* ReadBlocks)(EfiBlockIoProtocol* self, u32 mediaId, u64 lba, usize bufferSize, void* buffer);
    EFI_STATUS(EFIAPI* WriteBlocks)(EfiBlockIoProtocol* self, u32 mediaId, u64 lba, usize bufferSize,
                                    const void* buffer);
    EFI_STATUS(EFIAPI* FlushBlocks)(EfiBlockIoProtocol* self);
};
static_assert(sizeof(EfiBlockIoProtocol) == 48);
