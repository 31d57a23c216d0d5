#include <gtest/gtest.h>
#include <string>
#include <vector>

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

namespace {

// The members of a row, as the dispatch calls them, in their order.
template <typename Signature>
std::vector<const void*> Members(const HookPoint<Signature>& point)
{
    std::vector<const void*> members;
    for (const auto member : point.members)
        members.push_back(reinterpret_cast<const void*>(member));
    return members;
}

struct Row {
    std::string hook;
    bool inTable;
    std::vector<const void*> members;
    std::vector<const void*> expected;
};

template <typename Signature>
Row RowOf(std::string hook, const HookPoint<Signature>& point, const HookPoint<Signature>& expected)
{
    return {std::move(hook), point.inTable, Members(point), Members(expected)};
}

// Every hook point has its row, so that no built-in default runs where the board maker's list does not name it, and
// each row calls its members in the order of the board's list: the failed-boot warning writes the flag that the
// setup request reads after it, the RAID bytes are restored after the defaults were loaded, the logo's corner is
// erased after the other steps before a boot.
TEST(HookTable, EveryHookPointHasItsRowWithItsMembersInTheirOrder)
{
    using Bool = HookPoint<bool()>;
    using Void = HookPoint<void()>;
    const Row rows[] = {
        RowOf("01 draw POST logo", HookDrawPostLogo, Void(Attach<ShowPostLogo, SignalConsoleReadyGroup>())),
        RowOf("02 consoles ready", HookConsolesReady,
              Bool(Attach<RegisterMebxHotkey, RegisterCiraHotkey, InstallDramTweakerEntry, CheckCompanionState,
                          ShowPostBanner, MarkSetupRequestFromMe, RegisterPostToggleKey>())),
        RowOf("03 before the user interface", HookBeforeUserInterface,
              Void(Attach<ClearCmosToken8300, RestrictSetupForUser, SetHwMonitorReference, UnregisterMeHotkeys,
                          SnapshotClockSetup, RenameDiskBootOptions, LoadFavoriteBootDevices, InstallCopyDriverTool,
                          InstallFanTuningTool, InstallInternetUpdateTool, InstallSupportRequestTool, StartFavorites,
                          InstallSystemBrowserTool>())),
        RowOf("04 before the boot options", HookBeforeBootOptions,
              Void(Attach<SetHwMonitorTjMax, RunMePreBootAction, EmptyCallback, RunFavoriteBootPicker>())),
        RowOf("05 driver entry", HookDriverEntry, Void(Attach<DefaultBootToFirmwareUi, InstallEngineStatusProtocol>())),
        RowOf("06 POST flow start", HookPostFlowStart,
              Void(Attach<ShowPostWarnings, HandOffUpdateRequests, EmptyCallback, MarkBootManagerForMe,
                          ShowFailedBootWarning, MarkSetupRequestFromFlags, ShowCaseOpenWarning>())),
        RowOf("07 map key", HookMapKey, HookPoint<ActionCode(KeyData)>(Attach<DefaultMapKeyToAction>())),
        RowOf("08 check POST hotkeys", HookCheckPostHotkeys, Void(Attach<DefaultCheckPostHotkeys>())),
        RowOf("09 before a legacy boot", HookBeforeLegacyBoot, Void(Attach<EmptyCallback, ClearLegacyRsdpCopy>())),
        RowOf("0A after a legacy boot", HookAfterLegacyBoot, Void(Attach<EmptyCallback>())),
        RowOf("0B before an EFI boot", HookBeforeEfiBoot,
              Void(Attach<DefaultBeforeEfiBoot, CopyRsdpToLegacyRegion, CopyBoardInfoToLegacyRegion,
                          CallBootImageHookBefore, RestoreLogoCorner>())),
        RowOf("0C after an EFI boot", HookAfterEfiBoot, Void(Attach<EmptyCallback, CallBootImageHookAfter>())),
        RowOf("0D after saving", HookAfterSaveChanges,
              Void(Attach<MirrorEpSettings, EmptyCallback, CountSetupSaves, ApplyIccClockSettingsHook, SaveFavorites,
                          StorePostToggleFlag>())),
        RowOf("0E after loading defaults", HookAfterLoadDefaults,
              Void(Attach<EmptyCallback, UpdateSecureVarPresent, ApplyPlatformSetupDefaults>())),
        RowOf("0F POST wait tick", HookPostWaitTick, Void(Attach<EmptyCallback>())),
        RowOf("10 spare", HookSpare10, HookPoint<EFI_STATUS(usize)>(Attach<ReturnEfiSuccess>())),
        RowOf("11 spare", HookSpare11, HookPoint<EFI_STATUS(usize)>(Attach<ReturnEfiSuccess>())),
        RowOf("12 spare", HookSpare12, HookPoint<EFI_STATUS(usize)>(Attach<ReturnEfiSuccess>())),
        RowOf("13 spare", HookSpare13, HookPoint<EFI_STATUS(usize)>(Attach<ReturnEfiSuccess>())),
        RowOf("14 encode password", HookEncodePassword,
              HookPoint<void(std::span<char16_t>)>(Attach<DefaultEncodePassword>())),
        RowOf("15 control colours", HookControlColors, HookPoint<void(ControlColors&)>(Attach<DefaultControlColors>())),
        RowOf("16 unhandled key", HookUnhandledKey, Void(Attach<EmptyCallback>())),
        RowOf("17 after restoring user defaults", HookAfterRestoreUserDefaults, Void(Attach<EmptyCallback>())),
        RowOf("18 after building defaults", HookAfterBuildDefaults, Void(Attach<EmptyCallback>())),
        RowOf("19 after discarding", HookAfterDiscardChanges, Void(Attach<EmptyCallback, UpdateSecureVarPresent>())),
        RowOf("1A after a variable write", HookAfterVariableWrite, Void(Attach<EmptyCallback>())),
        RowOf("1B show the boot menu", HookShowBootMenu, Void(Attach<ShowBootMenuPopup>())),
        RowOf("1C boot menu choice", HookBootMenuChoice, Void(Attach<BootPopupMenuChoice>())),
        RowOf("1D load defaults", HookLoadDefaults,
              HookPoint<void(const VariableCopy&, const MessageBoxTemplate&)>(
                  Attach<DefaultLoadDefaults, RestoreRaidSettings>())),
        RowOf("1E before the setup reset", HookBeforeSetupReset,
              Void(Attach<EmptyCallback, ApplyClockSettingsBeforeReset>())),
        RowOf("1F map pointer", HookMapPointer,
              HookPoint<ActionCode(const PointerState&)>(Attach<DefaultMapPointerToAction>())),
        RowOf("20 before a boot menu entry", HookBeforeBootMenuEntry, Void(Attach<EmptyCallback>())),
        RowOf("21 POST screen done", HookPostScreenDone, Void(Attach<EmptyCallback>())),
        RowOf(
            "22 enter setup", HookEnterSetup,
            Void(Attach<DefaultEnterSetup, SignalSataInfoReady, InstallUserDefaultsTool, AddProfileFileOperations>())),
        RowOf("23 text POST screen", HookTextPostScreen, Void(Attach<EmptyCallback, SignalConsoleReadyGroup>())),
        RowOf("24 pointer service", HookPointerService, Void(Attach<DefaultPointerService>())),
        RowOf("25 quiet boot TAB", HookQuietBootTab, Void(Attach<EmptyCallback>())),
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(row.inTable) << row.hook;
        EXPECT_EQ(row.members, row.expected) << row.hook;
    }
}

}  // namespace
