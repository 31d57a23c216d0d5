#include "board/SetupDriver.h"

#include "EngineStatusProtocol.h"
#include "PostServicesProtocol.h"
#include "board/DebugLog.h"
#include "board/EmbeddedVolume.h"
#include "core/support/Firmware.h"
#include "core/support/Pool.h"
#include "core/support/Protocols.h"
#include "uefi/DxeServices.h"
#include "uefi/FormBrowser2.h"

EFI_STATUS DispatchSetupVolume()
{
    auto* dxe = static_cast<EfiDxeServices*>(FindConfigurationTable(EfiDxeServices::Id));
    if (!dxe || dxe->header.signature != EfiDxeServices::Signature) {
        BoardLog("setup volume: the firmware has no DXE services table");
        return EFI_UNSUPPORTED;
    }
    const Bytes embedded = EmbeddedSetupVolume();
    // The volume must stay where the dispatcher found it for as long as the driver runs, and aligned as volumes are.
    auto volume = TRY(Buffer::CopyOf(embedded));
    EfiHandle handle = nullptr;
    const EFI_STATUS processed = dxe->ProcessFirmwareVolume(volume.data(), volume.size(), &handle);
    BoardLog("setup volume: %d bytes handed to the dispatcher: %r", volume.size(), processed);
    TRY(processed);
    static_cast<void>(volume.Release());
    const EFI_STATUS dispatched = dxe->Dispatch();
    BoardLog("setup volume: dispatch: %r", dispatched);
    return dispatched;
}

bool SetupDriverAnswers()
{
    bool answers = true;
    if (auto* engine = FindProtocol<EngineStatusProtocol>()) {
        u8 setupRequested = 0xFF;
        u32 bootFlow = 0xFFFFFFFF;
        const EFI_STATUS polled = engine->PollPostRequest(&setupRequested, &bootFlow);
        BoardLog("setup driver: engine status answers %r (setup requested %d, boot flow %x)", polled, setupRequested,
                 bootFlow);
    } else {
        BoardLog("setup driver: no engine status protocol");
        answers = false;
    }
    const auto engineHandles = LocateHandles(PostServicesProtocol::Id);
    if (!engineHandles) {
        BoardLog("setup driver: no POST services");
        return false;
    }
    const EfiHandle engine = (*engineHandles)[0];
    auto* post = FindProtocol<PostServicesProtocol>(engine);
    BoardLog("setup driver: POST services answer, POST state %ld", post->GetPostState(0, 0, 0, 0));
    // The stock firmware has a form browser of its own; the driver's is the one beside its POST services.
    if (FindProtocol<EfiFormBrowser2Protocol>(engine)) {
        BoardLog("setup driver: its form browser is installed");
    } else {
        BoardLog("setup driver: no form browser of its own");
        answers = false;
    }
    return answers;
}
