#include "core/driver/Engine.h"

#include "core/driver/EngineProtocols.h"
#include "core/driver/EngineStatus.h"
#include "core/support/Cleanup.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Hooks.h"
#include "core/support/PostState.h"
#include "core/variables/SetupData.h"
#include "uefi/SimpleTextOut.h"

namespace {

// The firmware unloads a driver whose entry fails, so whatever it had published would point into freed code.
void Withdraw()
{
    UninstallEngineProtocols();
    UninstallEngineStatusProtocol();
    Post().hotkeyPoll.Close();
    Setup() = SetupData();
    UnregisterOwnStrings();
}

EFI_STATUS Start(EfiHandle image)
{
    // Without our own strings the screens lack their texts, but the driver still serves.
    RegisterOwnStrings();
    TRY(LocateHiiProtocols());
    if (const EFI_STATUS status = LoadSetupData(image); Failed(status))
        return CleanupEngine(status);
    CallHook(HookDriverEntry);
    Post().state = PostState::DriverStart;
    TRY(InstallEngineProtocols());
    return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS StartEngine(EfiHandle image)
{
    const EFI_STATUS status = Start(image);
    if (Failed(status))
        Withdraw();
    return status;
}

EFI_STATUS CleanupEngine(EFI_STATUS status)
{
    if (EfiSimpleTextOutputProtocol* console = SystemTable().conOut) {
        console->Reset(console, false);
        console->ClearScreen(console);
        console->EnableCursor(console, true);
    }
    return status;
}
