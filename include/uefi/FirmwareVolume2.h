// The Firmware Volume2 protocol: the files of a firmware volume and their sections.
#pragma once

#include "uefi/FirmwareFileSystem.h"
#include "uefi/Status.h"

using FvAttributes = u64;
using FvFileAttributes = u32;

enum class FvWritePolicy : u32 { Unreliable = 0, Reliable = 1 };

struct EfiFvWriteFileData {
    const Guid* nameGuid;
    FvFileType type;
    FvFileAttributes fileAttributes;
    void* buffer;
    u32 bufferSize;
};
static_assert(sizeof(EfiFvWriteFileData) == 32);

struct EfiFirmwareVolume2Protocol {
    static constexpr Guid Id = "220E73B6-6BDB-4413-8405-B974B108619A"_guid;

    EFI_STATUS(EFIAPI* GetVolumeAttributes)(const EfiFirmwareVolume2Protocol* self, FvAttributes* attributes);
    EFI_STATUS(EFIAPI* SetVolumeAttributes)(const EfiFirmwareVolume2Protocol* self, FvAttributes* attributes);
    // With a null `*buffer` the firmware allocates it from the pool; the caller frees it. The data is the file's,
    // without its header.
    EFI_STATUS(EFIAPI* ReadFile)(const EfiFirmwareVolume2Protocol* self, const Guid* nameGuid, void** buffer,
                                 usize* bufferSize, FvFileType* foundType, FvFileAttributes* fileAttributes,
                                 u32* authenticationStatus);
    // The data of the `sectionInstance`-th section of that type (from 0), without the section's header. With a null
    // `*buffer` the firmware allocates it; otherwise EFI_WARN_BUFFER_TOO_SMALL with as much as fits.
    EFI_STATUS(EFIAPI* ReadSection)(const EfiFirmwareVolume2Protocol* self, const Guid* nameGuid,
                                    SectionType sectionType, usize sectionInstance, void** buffer, usize* bufferSize,
                                    u32* authenticationStatus);
    EFI_STATUS(EFIAPI* WriteFile)(const EfiFirmwareVolume2Protocol* self, u32 numberOfFiles, FvWritePolicy writePolicy,
                                  EfiFvWriteFileData* fileData);
    // `key` is `keySize` bytes of the caller's, zero to start; EFI_NOT_FOUND after the last file of the type.
    EFI_STATUS(EFIAPI* GetNextFile)(const EfiFirmwareVolume2Protocol* self, void* key, FvFileType* fileType,
                                    Guid* nameGuid, FvFileAttributes* attributes, usize* size);
    u32 keySize;
    EfiHandle parentHandle;
    EFI_STATUS(EFIAPI* GetInfo)(const EfiFirmwareVolume2Protocol* self, const Guid* informationType, usize* bufferSize,
                                void* buffer);
    EFI_STATUS(EFIAPI* SetInfo)(const EfiFirmwareVolume2Protocol* self, const Guid* informationType, usize bufferSize,
                                const void* buffer);
};
static_assert(sizeof(EfiFirmwareVolume2Protocol) == 80);
