// The Firmware Volume2 protocol: the files of a firmware volume and their sections.
#pragma once

#include "uefi/BootServices.h"

enum class SectionType : u8 {
    All = 0x00,
    Compression = 0x01,
    GuidDefined = 0x02,
    Pe32 = 0x10,
    UserInterface = 0x15,
    FirmwareVolumeImage = 0x17,
    FreeformSubtypeGuid = 0x18,  // The data begins with the GUID that says what it is.
    Raw = 0x19,
};

enum class FvFileType : u8 {
    All = 0x00,
    Raw = 0x01,
    Freeform = 0x02,
    Driver = 0x07,
    Application = 0x09,
};

struct EfiFirmwareVolume2Protocol {
    static constexpr Guid Id = "220E73B6-6BDB-4413-8405-B974B108619A"_guid;

    void* GetVolumeAttributes;
    void* SetVolumeAttributes;
    // `buffer` null: the firmware allocates it from the pool, and the caller frees it.
    EFI_STATUS(EFIAPI* ReadFile)(const EfiFirmwareVolume2Protocol* self, const Guid* name, void** buffer, usize* size,
                                 FvFileType* type, u32* attributes, u32* authenticationStatus);
    EFI_STATUS(EFIAPI* ReadSection)(const EfiFirmwareVolume2Protocol* self, const Guid* name, SectionType type,
                                    usize instance, void** buffer, usize* size, u32* authenticationStatus);
    void* WriteFile;
    EFI_STATUS(EFIAPI* GetNextFile)(const EfiFirmwareVolume2Protocol* self, void* key, FvFileType* type, Guid* name,
                                    u32* attributes, usize* size);
    u32 keySize;
    EfiHandle parentHandle;
    void* GetInfo;
    void* SetInfo;
};
static_assert(sizeof(EfiFirmwareVolume2Protocol) == 80);
