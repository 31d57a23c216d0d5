// The PCI I/O protocol: a PCI function's configuration space and BARs. Services that nothing here calls keep their
// place as untyped pointers.
#pragma once

#include "uefi/Status.h"

enum class PciIoWidth : u32 { Uint8, Uint16, Uint32, Uint64 };

struct EfiPciIoProtocol {
    static constexpr Guid Id = "4CF5B200-68B8-4CA5-9EEC-B23E3F50029A"_guid;

    using BarAccess = EFI_STATUS(EFIAPI*)(EfiPciIoProtocol* self, PciIoWidth width, u8 bar, u64 offset, usize count,
                                          void* buffer);
    using ConfigAccess = EFI_STATUS(EFIAPI*)(EfiPciIoProtocol* self, PciIoWidth width, u32 offset, usize count,
                                             void* buffer);
    struct BarAccessPair {
        BarAccess Read;
        BarAccess Write;
    };
    struct ConfigAccessPair {
        ConfigAccess Read;
        ConfigAccess Write;
    };

    void* PollMem;
    void* PollIo;
    BarAccessPair Mem;
    BarAccessPair Io;
    ConfigAccessPair Pci;
    void* CopyMem;
    void* Map;
    void* Unmap;
    void* AllocateBuffer;
    void* FreeBuffer;
    void* Flush;
    EFI_STATUS(EFIAPI* GetLocation)(EfiPciIoProtocol* self, usize* segment, usize* bus, usize* device, usize* function);
    void* Attributes;
    void* GetBarAttributes;
    void* SetBarAttributes;
    u64 romSize;
    void* romImage;
};
static_assert(sizeof(EfiPciIoProtocol) == 160);
