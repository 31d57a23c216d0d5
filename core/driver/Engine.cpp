#include "core/driver/Engine.h"

#include "core/support/Firmware.h"
#include "core/support/Hooks.h"
#include "core/support/PostState.h"
#include "core/variables/SetupData.h"
#include "uefi/SystemTable.h"

EFI_STATUS StartEngine(EfiHandle image)
{
    if (const EFI_STATUS status = LoadSetupData(image); Failed(status))
        return CleanupEngine(status);
    CallHook(HookDriverEntry);
    Post().state = PostState::DriverStart;
    return EFI_SUCCESS;
}

EFI_STATUS CleanupEngine(EFI_STATUS status)
{
    return status;
}
