// The hook table of this board: what is attached to each hook point, in call order.

#include "core/driver/Attach.h"
#include "core/driver/EngineStatus.h"
#include "core/setup/DefaultHooks.h"
#include "core/support/ControlColors.h"
#include "core/support/KeyMapping.h"
#include "core/support/PasswordEncoding.h"
#include "core/variables/Saving.h"
#include "easymode/favorites/Favorites.h"
#include "post/BootMenuPopup.h"
#include "post/BootMenuState.h"
#include "post/BootPassword.h"
#include "post/PostLogo.h"
#include "post/hooks/ClockSettings.h"
#include "post/hooks/DriveSlots.h"
#include "post/hooks/FavoriteBootDevices.h"
#include "post/hooks/LegacyRegion.h"
#include "post/hooks/MeHotkeys.h"
#include "post/hooks/PlatformHooks.h"
#include "post/hooks/PostWarnings.h"
#include "post/hooks/SecureBootStatus.h"
#include "post/hooks/SetupMirrors.h"
#include "tools/browser/SystemBrowser.h"
#include "tools/copydriver/CopyDriverTool.h"
#include "tools/dram/DramTweaker.h"
#include "tools/fans/FanTuning.h"
#include "tools/profiles/UserDefaultsTool.h"
#include "update/flash/FlashScreens.h"
#include "update/handoff/UpdateRequests.h"
#include "update/internet/InternetUpdate.h"
#include "update/support/SupportForm.h"

constinit const HookPoint<void()> HookDrawPostLogo = Attach<ShowPostLogo, SignalConsoleReadyGroup>();

// The DRAM tweaker's entry stands between RegisterCiraHotkey and CheckCompanionState.
constinit const HookPoint<bool()> HookConsolesReady =
    Attach<RegisterMebxHotkey, RegisterCiraHotkey, InstallDramTweakerEntry, CheckCompanionState, ShowPostBanner,
           MarkSetupRequestFromMe, RegisterPostToggleKey>();

// InstallSystemBrowserTool goes last.
constinit const HookPoint<void()> HookBeforeUserInterface =
    Attach<ClearCmosToken8300, RestrictSetupForUser, SetHwMonitorReference, UnregisterMeHotkeys, SnapshotClockSetup,
           RenameDiskBootOptions, LoadFavoriteBootDevices, InstallCopyDriverTool, InstallFanTuningTool,
           InstallInternetUpdateTool, InstallSupportRequestTool, StartFavorites, InstallSystemBrowserTool>();

constinit const HookPoint<void()> HookBeforeBootOptions =
    Attach<SetHwMonitorTjMax, RunMePreBootAction, EmptyCallback, RunFavoriteBootPicker>();

constinit const HookPoint<void()> HookDriverEntry = Attach<DefaultBootToFirmwareUi, InstallEngineStatusProtocol>();

constinit const HookPoint<void()> HookPostFlowStart =
    Attach<ShowPostWarnings, HandOffUpdateRequests, EmptyCallback, MarkBootManagerForMe, ShowFailedBootWarning,
           MarkSetupRequestFromFlags, ShowCaseOpenWarning>();

constinit const HookPoint<ActionCode(KeyData)> HookMapKey = Attach<DefaultMapKeyToAction>();

constinit const HookPoint<void()> HookCheckPostHotkeys = Attach<DefaultCheckPostHotkeys>();

constinit const HookPoint<void()> HookBeforeLegacyBoot = Attach<EmptyCallback, ClearLegacyRsdpCopy>();

constinit const HookPoint<void()> HookAfterLegacyBoot = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookBeforeEfiBoot =
    Attach<DefaultBeforeEfiBoot, CopyRsdpToLegacyRegion, CopyBoardInfoToLegacyRegion, CallBootImageHookBefore,
           RestoreLogoCorner>();

constinit const HookPoint<void()> HookAfterEfiBoot = Attach<EmptyCallback, CallBootImageHookAfter>();

constinit const HookPoint<void()> HookAfterSaveChanges =
    Attach<MirrorEpSettings, EmptyCallback, CountSetupSaves, ApplyIccClockSettingsHook, SaveFavorites,
           StorePostToggleFlag>();

constinit const HookPoint<void()> HookAfterLoadDefaults =
    Attach<EmptyCallback, UpdateSecureVarPresent, ApplyPlatformSetupDefaults>();

constinit const HookPoint<void()> HookPostWaitTick = Attach<EmptyCallback>();

constinit const HookPoint<EFI_STATUS(usize)> HookSpare10 = Attach<ReturnEfiSuccess>();

constinit const HookPoint<EFI_STATUS(usize)> HookSpare11 = Attach<ReturnEfiSuccess>();

constinit const HookPoint<EFI_STATUS(usize)> HookSpare12 = Attach<ReturnEfiSuccess>();

constinit const HookPoint<EFI_STATUS(usize)> HookSpare13 = Attach<ReturnEfiSuccess>();

constinit const HookPoint<void(std::span<char16_t>)> HookEncodePassword = Attach<DefaultEncodePassword>();

constinit const HookPoint<void(ControlColors&)> HookControlColors = Attach<DefaultControlColors>();

constinit const HookPoint<void()> HookUnhandledKey = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookAfterRestoreUserDefaults = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookAfterBuildDefaults = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookAfterDiscardChanges = Attach<EmptyCallback, UpdateSecureVarPresent>();

constinit const HookPoint<void()> HookAfterVariableWrite = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookShowBootMenu = Attach<ShowBootMenuPopup>();

constinit const HookPoint<void()> HookBootMenuChoice = Attach<BootPopupMenuChoice>();

constinit const HookPoint<void(const VariableCopy&, const MessageBoxTemplate&)> HookLoadDefaults =
    Attach<DefaultLoadDefaults, RestoreRaidSettings>();

constinit const HookPoint<void()> HookBeforeSetupReset = Attach<EmptyCallback, ApplyClockSettingsBeforeReset>();

constinit const HookPoint<ActionCode(const PointerState&)> HookMapPointer = Attach<DefaultMapPointerToAction>();

constinit const HookPoint<void()> HookBeforeBootMenuEntry = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookPostScreenDone = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookEnterSetup =
    Attach<DefaultEnterSetup, SignalSataInfoReady, InstallUserDefaultsTool, AddProfileFileOperations>();

constinit const HookPoint<void()> HookTextPostScreen = Attach<EmptyCallback, SignalConsoleReadyGroup>();

constinit const HookPoint<void()> HookPointerService = Attach<DefaultPointerService>();

constinit const HookPoint<void()> HookQuietBootTab = Attach<EmptyCallback>();

namespace {

constexpr std::array<PostKeyCheck, 1> PostKeyChecks{CheckFlashHotkey};

}  // namespace

constinit const std::span<const PostKeyCheck> BootFlowHandlerList = PostKeyChecks;
