#include "core/driver/Engine.h"

#include <memory>

#include "core/driver/EngineProtocols.h"
#include "core/driver/EngineStatus.h"
#include "core/forms/ConditionChecks.h"
#include "core/forms/IfrWalk.h"
#include "core/forms/Loading.h"
#include "core/setup/BrowserActions.h"
#include "core/setup/PageControls.h"
#include "core/setup/SetupLoop.h"
#include "core/support/AccessLevel.h"
#include "core/support/Cleanup.h"
#include "core/support/EarlierLoad.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Hooks.h"
#include "core/support/PostState.h"
#include "core/support/TextColumns.h"
#include "core/variables/Defaults.h"
#include "core/variables/OrderQuestions.h"
#include "core/variables/SetupData.h"
#include "core/variables/VariableCache.h"
#include "easymode/favorites/Favorites.h"
#include "post/BootMenuState.h"
#include "post/ConsoleArrival.h"
#include "post/LegacyOrder.h"
#include "post/PostScreen.h"
#include "post/TextShadowScreen.h"
#include "post/hooks/HookState.h"
#include "render/GraphicsScreen.h"
#include "render/Pointer.h"
#include "uefi/SimpleTextOut.h"
#include "ui/ApplicationObject.h"
#include "ui/ControlBase.h"
#include "ui/controls/PageHeader.h"
#include "ui/dialogs/HelpBubble.h"
#include "ui/dialogs/MessageBox.h"

namespace {

// What a start-up has published so far, so that a failure takes back exactly that.
struct Published {
    bool ownStrings = false;
    bool setupData = false;
    bool engineStatus = false;  // The driver-entry hook point installs it.
    bool engineProtocols = false;
    bool consoleNotifications = false;
};

// The firmware unloads a driver whose entry fails, so whatever it had published would point into freed code.
void Withdraw(const Published& published)
{
    Post().hotkeyPoll.Close();
    if (published.consoleNotifications)
        StopConsoleNotifications();
    if (published.engineProtocols)
        UninstallEngineProtocols();
    if (published.engineStatus)
        UninstallEngineStatusProtocol();
    if (published.setupData) {
        VariableCache().Free();
        VariableCache().FreeSnapshot();
        OwnSetupData() = SetupData();
    }
    if (published.ownStrings)
        UnregisterOwnStrings();
    ShadowScreen().drawn.reset();
    ShadowScreen().onScreen.reset();
}

// The globals have their load-time values only at the first load of the image. Whatever they hold from an earlier
// load into the same memory belonged to that load's firmware, so it is dropped, not given back.
void ForgetEarlierLoad()
{
    std::construct_at(&OwnSetupData());
    std::construct_at(&VariableCache());
    std::construct_at(&Post());
    std::construct_at(&ShadowScreen());
    std::construct_at(&BootMenu());
    ForgetLeftByEarlierLoad(Forms());
    ForgetIfrSources();
    ForgetExpandedCopies();
    ForgetConsoleArrivals();
    ForgetPostScreen();
    ForgetSetupSession();
    ForgetFavorites();
    ForgetLanguageToRestore();
    ForgetEarlierHookState();
    // A boot that reset or handed over with a screen open abandoned it where it stood.
    ForgetApplication();
    ForgetRetiredControls();
    ForgetPageHeader();
    ForgetHelpBubble();
    ForgetGraphicsScreen();
    ForgetPointer();
    // The password check decides the level anew at every boot, and publishes it for the forms and the easy mode.
    SetAccessLevel(AccessLevel::Undecided);
}

EFI_STATUS Start(EfiHandle image, Published& published)
{
    // Without our own strings the screens lack their texts, but the driver still serves.
    published.ownStrings = Succeeded(RegisterOwnStrings());
    TRY(LocateHiiProtocols());
    // Without them the text console stays as it is: nothing is drawn there.
    static_cast<void>(CreateShadowScreens());
    static constexpr TextScreenAccess ShadowScreenAccess{.clear = ClearTextScreen, .flush = FlushShadowScreen};
    SetTextScreenAccess(&ShadowScreenAccess);
    SetLegacyOrderRebuild(RebuildLegacyDevOrder);
    InstallFavorites();
    if (const EFI_STATUS status = LoadSetupData(image); Failed(status))
        return CleanupEngine(status);
    published.setupData = true;
    // Every question reads its value from the cache: a driver that cannot build it cannot serve.
    if (const EFI_STATUS status = VariableCache().Build(); Failed(status))
        return CleanupEngine(status);
    published.engineStatus = true;
    CallHook(HookDriverEntry);
    Post().state = PostState::DriverStart;
    published.engineProtocols = true;
    // What a driver's callback asks of the browser when it returns.
    InstallBrowserActions();
    InstallQuestionCallbacks();
    TRY(InstallEngineProtocols());
    published.consoleNotifications = true;
    return RegisterConsoleNotifications();
}

}  // namespace

EFI_STATUS StartEngine(EfiHandle image)
{
    ForgetEarlierLoad();
    Published published;
    const EFI_STATUS status = Start(image, published);
    if (Failed(status))
        Withdraw(published);
    return status;
}

EFI_STATUS CleanupEngine(EFI_STATUS status)
{
    FreeGlyphWidths();
    if (EfiSimpleTextOutputProtocol* console = SystemTable().conOut) {
        console->Reset(console, false);
        console->ClearScreen(console);
        console->EnableCursor(console, true);
    }
    return status;
}
