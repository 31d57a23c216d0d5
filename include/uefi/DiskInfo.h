// The Disk Info protocol: what a disk says of itself (ATA IDENTIFY, SCSI INQUIRY) and where it sits on its controller.
#pragma once

#include "uefi/Status.h"

struct EfiDiskInfoProtocol {
    static constexpr Guid Id = "D432A67F-14DC-484B-B3BB-3F0291849327"_guid;

    Guid interface;  // The kind of bus: IDE, AHCI, NVMe, USB, SCSI.
    EFI_STATUS(EFIAPI* Inquiry)(EfiDiskInfoProtocol* self, void* data, u32* size);
    EFI_STATUS(EFIAPI* Identify)(EfiDiskInfoProtocol* self, void* data, u32* size);
    EFI_STATUS(EFIAPI* SenseData)(EfiDiskInfoProtocol* self, void* data, u32* size, u8* count);
    EFI_STATUS(EFIAPI* WhichIde)(EfiDiskInfoProtocol* self, u32* channel, u32* device);
};
static_assert(sizeof(EfiDiskInfoProtocol) == 48);
