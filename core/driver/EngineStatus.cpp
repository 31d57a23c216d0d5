#include "core/driver/EngineStatus.h"

#include "EngineStatusProtocol.h"
#include "core/support/Hooks.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"

namespace {

// A data interface of another driver that shares the POST screen with us.
constexpr Guid CompanionStateProtocolGuid = "0302CB4F-AF05-4A16-99A9-31ADCF870890"_guid;

EFI_STATUS EFIAPI PollPostRequest(u8* setupRequested, u32* bootFlow)
{
    if (!setupRequested || !bootFlow)
        return EFI_INVALID_PARAMETER;
    CallHook(HookCheckPostHotkeys);
    PostContext& post = Post();
    *setupRequested = post.setupRequested ? 1 : 0;
    *bootFlow = std::to_underlying(post.requestedBootFlow.load());
    return *setupRequested == 0 && *bootFlow == 0 ? EFI_NOT_READY : EFI_SUCCESS;
}

EFI_STATUS EFIAPI StopPostHotkeyPoll()
{
    Post().hotkeyPoll.Close();
    return EFI_SUCCESS;
}

constexpr EngineStatusProtocol Interface{
    .PollPostRequest = PollPostRequest,
    .StopPostHotkeyPoll = StopPostHotkeyPoll,
};

constinit EfiHandle installedOn = nullptr;

}  // namespace

EFI_STATUS InstallEngineStatusProtocol()
{
    installedOn = InstallProtocol(Interface).value_or(nullptr);
    return StatusOf(LocateInterface(CompanionStateProtocolGuid));
}

void UninstallEngineStatusProtocol()
{
    if (installedOn && Succeeded(UninstallProtocol(installedOn, Interface)))
        installedOn = nullptr;
}

bool CheckCompanionState()
{
    // Nothing in the companion's state asks for the screen, whether or not the companion is there.
    return false;
}
