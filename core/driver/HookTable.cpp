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
#include "tools/copydriver/CopyDriverTool.h"
#include "tools/dram/DramTweaker.h"
#include "tools/fans/FanTuning.h"
#include "tools/profiles/UserDefaultsTool.h"
#include "update/flash/FlashScreens.h"
#include "update/handoff/UpdateRequests.h"
#include "update/internet/InternetUpdate.h"

constinit const HookPoint<void()> HookDrawPostLogo = Attach<ShowPostLogo>();

constinit const HookPoint<bool()> HookConsolesReady =
    Attach<InstallDramTweakerEntry, CheckCompanionState, ShowPostBanner>();

constinit const HookPoint<void()> HookBeforeUserInterface =
    Attach<RestrictSetupForUser, InstallCopyDriverTool, InstallFanTuningTool, StartFavorites,
           InstallInternetUpdateTool>();

constinit const HookPoint<void()> HookBeforeBootOptions = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookDriverEntry = Attach<DefaultBootToFirmwareUi, InstallEngineStatusProtocol>();

constinit const HookPoint<void()> HookPostFlowStart = Attach<HandOffUpdateRequests>();

constinit const HookPoint<ActionCode(KeyData)> HookMapKey = Attach<DefaultMapKeyToAction>();

constinit const HookPoint<void()> HookCheckPostHotkeys = Attach<DefaultCheckPostHotkeys>();

constinit const HookPoint<void()> HookBeforeLegacyBoot = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookAfterLegacyBoot = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookBeforeEfiBoot = Attach<RestoreLogoCorner, DefaultBeforeEfiBoot>();

constinit const HookPoint<void()> HookAfterEfiBoot = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookAfterSaveChanges = Attach<SaveFavorites>();

constinit const HookPoint<void()> HookAfterLoadDefaults = Attach<EmptyCallback>();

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

constinit const HookPoint<void()> HookAfterDiscardChanges = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookAfterVariableWrite = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookShowBootMenu = Attach<ShowBootMenuPopup>();

constinit const HookPoint<void()> HookBootMenuChoice = Attach<BootPopupMenuChoice>();

constinit const HookPoint<void(const VariableCopy&, const MessageBoxTemplate&)> HookLoadDefaults =
    Attach<DefaultLoadDefaults>();

constinit const HookPoint<void()> HookBeforeSetupReset = Attach<EmptyCallback>();

constinit const HookPoint<ActionCode(const PointerState&)> HookMapPointer = Attach<DefaultMapPointerToAction>();

constinit const HookPoint<void()> HookBeforeBootMenuEntry = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookPostScreenDone = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookEnterSetup =
    Attach<DefaultEnterSetup, InstallUserDefaultsTool, AddProfileFileOperations>();

constinit const HookPoint<void()> HookTextPostScreen = Attach<EmptyCallback>();

constinit const HookPoint<void()> HookPointerService = Attach<DefaultPointerService>();

constinit const HookPoint<void()> HookQuietBootTab = Attach<EmptyCallback>();

namespace {

constexpr std::array<PostKeyCheck, 1> PostKeyChecks{CheckFlashHotkey};

}  // namespace

constinit const std::span<const PostKeyCheck> BootFlowHandlerList = PostKeyChecks;
