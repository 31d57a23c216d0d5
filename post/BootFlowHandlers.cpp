#include "post/BootFlowHandlers.h"

#include "core/support/PostState.h"
#include "post/Launcher.h"

EFI_STATUS BootStoredOption()
{
    const u32 option = Post().hotkeyOption.exchange(NoHotkeyOption);
    if (option == NoHotkeyOption)
        return EFI_NOT_FOUND;
    return BootByOptionNumber(static_cast<u16>(option));
}

EFI_STATUS SetBootFlowSeven()
{
    Post().requestedBootFlow = BootFlow::HandOff;
    return EFI_SUCCESS;
}
