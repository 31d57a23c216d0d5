// Another driver's calls around each EFI boot image that this driver starts.
#pragma once

#include "uefi/Status.h"

struct BootImageHookProtocol {
    static constexpr Guid Id = "A33319B5-8EE1-45E0-8C9F-809F5B0902CC"_guid;

    EFI_STATUS(EFIAPI* BeforeImage)();
    EFI_STATUS(EFIAPI* AfterImage)();
};
static_assert(sizeof(BootImageHookProtocol) == 16);
