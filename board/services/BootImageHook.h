// Another driver's calls around each EFI boot image: the board counts them, and a test can make them fail.
#pragma once

#include "uefi/Status.h"

struct BootImageHookState {
    u32 before = 0;
    u32 after = 0;
    EFI_STATUS result = EFI_SUCCESS;
};

BootImageHookState& BoardBootImageHook();
EFI_STATUS InstallBootImageHook();
