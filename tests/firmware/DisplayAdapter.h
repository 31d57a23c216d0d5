// The display adapter under the graphics output: a PCI function whose third memory BAR shows the monitor's EDID,
// as the emulator's adapter does, for a monitor whose preferred timing is the machine's monitor size.
#pragma once

#include <array>

#include "uefi/PciIo.h"

namespace hosted {

// A version 1.4 EDID block for a digital monitor of that size.
std::array<u8, 128> MonitorEdid(u32 width, u32 height);

class DisplayAdapter {
public:
    DisplayAdapter(u32 monitorWidth, u32 monitorHeight);
    EfiPciIoProtocol* Protocol() { return &instance_.protocol; }

private:
    struct Instance {
        EfiPciIoProtocol protocol;
        DisplayAdapter* owner;
    };
    static DisplayAdapter& Of(EfiPciIoProtocol* self);
    static EFI_STATUS EFIAPI MemRead(EfiPciIoProtocol* self, PciIoWidth width, u8 bar, u64 offset, usize count,
                                     void* buffer);
    static EFI_STATUS EFIAPI Unsupported(EfiPciIoProtocol* self, PciIoWidth width, u8 bar, u64 offset, usize count,
                                         void* buffer);
    static EFI_STATUS EFIAPI ConfigRead(EfiPciIoProtocol* self, PciIoWidth width, u32 offset, usize count,
                                        void* buffer);
    static EFI_STATUS EFIAPI ConfigWrite(EfiPciIoProtocol* self, PciIoWidth width, u32 offset, usize count,
                                         void* buffer);
    static EFI_STATUS EFIAPI GetLocation(EfiPciIoProtocol* self, usize* segment, usize* bus, usize* device,
                                         usize* function);

    Instance instance_;
    std::array<u8, 0x400> edidRegion_{};
    std::array<u8, 256> config_{};
};

}  // namespace hosted
