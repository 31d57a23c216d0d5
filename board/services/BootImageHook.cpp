/*
 * Counts and logs the calls made before and after a boot image, and answers both with one shared
 * result. The state lives outside the published service, so a changed result takes effect at the
 * next call.
 */
#include "board/services/BootImageHook.h"

#include "board/DebugLog.h"
#include "core/support/Protocols.h"
#include "platform/BootImageHook.h"

namespace {

EFI_STATUS EFIAPI BeforeImage()
{
    // The count rises even when the result is a failure, so refused images are counted too.
    ++BoardBootImageHook().before;
    BoardLog("boot image hook: before image %d", BoardBootImageHook().before);
    return BoardBootImageHook().result;
}

EFI_STATUS EFIAPI AfterImage()
{
    ++BoardBootImageHook().after;
    BoardLog("boot image hook: after image %d", BoardBootImageHook().after);
    return BoardBootImageHook().result;
}

constinit const BootImageHookProtocol service{BeforeImage, AfterImage};

}  // namespace

BootImageHookState& BoardBootImageHook()
{
    static constinit BootImageHookState state;
    return state;
}

EFI_STATUS InstallBootImageHook()
{
    return InstallProtocolOnce(service);
}
