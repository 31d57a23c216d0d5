// The Simple File System protocol: the root folder of a volume.
#pragma once

#include "uefi/File.h"

struct EfiSimpleFileSystemProtocol {
    static constexpr Guid Id = "964E5B22-6459-11D2-8E39-00A0C969723B"_guid;
    static constexpr u64 Revision = 0x00010000;

    u64 revision;
    EFI_STATUS(EFIAPI* OpenVolume)(EfiSimpleFileSystemProtocol* self, EfiFileProtocol** root);
};
static_assert(sizeof(EfiSimpleFileSystemProtocol) == 16);
