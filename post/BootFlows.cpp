#include "post/BootFlows.h"

#include <array>

#include "SetupForms.h"
#include "core/setup/PageControls.h"
#include "core/setup/SetupLoop.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Hooks.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "core/support/Strings.h"
#include "core/variables/VariableCache.h"
#include "platform/ConsoleScreenMode.h"
#include "post/BootFlowHandlers.h"
#include "post/BootMenuState.h"
#include "post/BootOptions.h"
#include "post/BootPassword.h"
#include "post/ConsoleArrival.h"
#include "post/Launcher.h"
#include "post/PostScreen.h"
#include "post/TextBootMenu.h"
#include "post/TextShadowScreen.h"
#include "render/Pointer.h"
#include "uefi/SimpleTextOut.h"
#include "ui/dialogs/MessageBox.h"

namespace {

constexpr u32 EndOfTable = 0xFFFFFFFF;

EFI_STATUS BootHotkeyOption(const BootFlowRow&)
{
    // The hotkey boots during the dispatch, before the flow itself would ask for the password.
    CheckBootPassword(false);
    return BootStoredOption();
}

EFI_STATUS RequestHandOff(const BootFlowRow&)
{
    return SetBootFlowSeven();
}

EFI_STATUS ReturnSuccess(const BootFlowRow&)
{
    return EFI_SUCCESS;
}

EFI_STATUS RunBootMenuRow(const BootFlowRow&)
{
    return RunBootMenu();
}

struct Page {
    u16 formSetClass;
    u16 subclass;
    u16 formId;
};

// A row of the table as its columns read.
constexpr BootFlowRow Row(u32 flow, Page page, EFI_STATUS (*handler)(const BootFlowRow&), bool opensPage,
                          bool keepsStatus, bool fallbackRetries, bool fallbackDefaultPath, bool endsNotStarted)
{
    return {.flow = flow,
            .pageClass = page.formSetClass,
            .pageSubclass = page.subclass,
            .pageFormId = page.formId,
            .reserved = {},
            .messageId = NoString,
            .messageSeconds = 0,
            .opensPage = opensPage,
            .keepsStatus = keepsStatus,
            .fallbackRetries = fallbackRetries,
            .fallbackDefaultPath = fallbackDefaultPath,
            .endsNotStarted = endsNotStarted,
            .handler = handler};
}

constexpr Page NoPage{};

// Only the update from disk's handler changes, when the POST key check finds its key.
constinit std::array<BootFlowRow, 12> Table{
    Row(0, NoPage, nullptr, false, true, false, false, false),
    Row(1, {0xF00C, 0, 1}, nullptr, true, false, false, true, false),
    Row(2, {64, 0, 1}, nullptr, true, true, false, true, false),
    Row(9, {121, 0, 1}, nullptr, true, true, false, true, false),
    Row(4, {SetupFormSetClass, SetupFormSetSubclass, SetupForm::Main}, nullptr, true, true, false, true, false),
    Row(0xB, NoPage, ReturnSuccess, false, true, false, false, false),
    Row(0xA, NoPage, BootHotkeyOption, false, true, false, false, false),
    Row(6, NoPage, RunBootMenuRow, false, true, false, false, false),
    Row(0x1005, NoPage, nullptr, false, true, false, false, false),
    Row(5, NoPage, nullptr, false, true, true, false, false),
    Row(7, NoPage, RequestHandOff, false, true, false, true, true),
    Row(EndOfTable, NoPage, nullptr, false, false, false, false, false),
};

BootFlowRow* FindRow(u32 flow)
{
    for (BootFlowRow& row : Table) {
        if (row.flow == EndOfTable)
            break;
        if (row.flow == flow)
            return &row;
    }
    return nullptr;
}

void OpenPage(const BootFlowRow& row)
{
    JumpToPage(row.pageClass, row.pageSubclass, row.pageFormId);
    // Setup opens at its first page when its forms have no such page yet: the flow asks for setup either way.
    Post().setupRequested = true;
}

// The flow's message stands alone on the cleared text screen until its time is up.
void ShowFlowMessage(const BootFlowRow& row)
{
    if (auto* screenMode = FindProtocol<ConsoleScreenModeProtocol>())
        screenMode->SetMode(screenMode, ScreenMode::Text);
    if (EfiSimpleTextOutputProtocol* out = SystemTable().conOut) {
        out->Reset(out, false);
        usize columns = 80;
        usize rows = 24;
        if (!out->mode || Failed(out->QueryMode(out, static_cast<usize>(out->mode->mode), &columns, &rows))) {
            columns = 80;
            rows = 24;
        }
        SetTextSize(rows, columns);
        ClearTextScreen(u8{PlainTextAttribute});
    }
    ShowTimedInfoBox(u"", LoadHiiString(row.messageId).c_str(), row.messageSeconds, nullptr);
}

}  // namespace

const BootFlowRow* FindBootFlowRow(u32 flow)
{
    return FindRow(flow);
}

bool SetUpdateFromDiskHandler(EFI_STATUS (*handler)(const BootFlowRow& row))
{
    BootFlowRow* row = FindRow(std::to_underlying(BootFlow::UpdateFromDisk));
    if (!row)
        return false;
    row->handler = handler;
    return true;
}

u32 CurrentBootFlow()
{
    if (const u32 tpm = ReadVariable<u32>(Nv::TpmBootFlow).value_or(0); tpm != 0)
        return tpm;
    return ReadVariable<u32>(Nv::BootFlow).value_or(0);
}

EFI_STATUS DispatchBootFlow()
{
    const BootFlowRow* row = FindRow(CurrentBootFlow());
    if (!row)
        return EFI_SUCCESS;
    EFI_STATUS status = row->handler ? row->handler(*row) : EFI_SUCCESS;
    if (!row->keepsStatus)
        status = EFI_UNSUPPORTED;
    if (row->messageId != NoString)
        ShowFlowMessage(*row);
    if (row->opensPage && row->pageClass != 0)
        OpenPage(*row);
    if (row->endsNotStarted) {
        Post().setupRequested = false;
        return EFI_NOT_STARTED;
    }
    return status;
}

EFI_STATUS RunBootFlowFallback()
{
    const BootFlowRow* row = FindRow(CurrentBootFlow());
    if (!row)
        return EFI_SUCCESS;
    if (row->pageClass != 0) {
        OpenPage(*row);
        return EFI_NOT_STARTED;
    }
    const EFI_STATUS status = row->fallbackRetries ? EFI_NOT_STARTED : EFI_UNSUPPORTED;
    if (row->fallbackDefaultPath) {
        // A boot that succeeds does not come back, so what these answer is of no use here.
        BootFileFromAnyVolume(String(RemovableMediaBootFile));
        SignalProtocolEvent(Events::BootFallback);
        constexpr Guid FallbackApplication = "C57AD6B7-0515-40A8-9D21-551652854E37"_guid;
        BootFvFile(FallbackApplication);
    }
    return status;
}

BootMenuState& BootMenu()
{
    static constinit BootMenuState menu;
    return menu;
}

EFI_STATUS RunBootMenu()
{
    PostContext& post = Post();
    post.state = PostState::BootMenu;
    CheckBootPassword(true);
    EnterUserInterfaceOnce();

    HidePointer();
    ClearLogoScreen();
    if (auto* screenMode = FindProtocol<ConsoleScreenModeProtocol>()) {
        ScreenMode mode = ScreenMode::Text;
        if (Succeeded(screenMode->GetMode(screenMode, &mode, nullptr, nullptr)) && mode == ScreenMode::Graphics)
            screenMode->SetMode(screenMode, ScreenMode::Text);
    }
    ShowPointer();

    WriteVariable(Nv::BootNowCount, ExpandedBootMenuCount());
    BootMenuState& menu = BootMenu();
    SetupVariableCache& cache = VariableCache();
    if (Succeeded(cache.Build(&cache.StandardDefaults()))) {
        SetTextSize(SetupTextSize.rows, SetupTextSize.columns);
        const u16 count = ReadVariable<u16>(Nv::BootNowCount).value_or(2);
        menu.names.clear();
        for (u16 index = 0; index < count; ++index) {
            const auto name = GetBootMenuName(index, true, false);
            menu.names.push_back(name ? std::optional<String>(*name) : std::nullopt);
        }
    }
    StopPostTimer();

    menu.selection = NoBootMenuSelection;
    CallHook(HookShowBootMenu, ShowTextBootMenu);
    while (menu.selection != NoBootMenuSelection && !post.setupRequested) {
        CallHook(HookBootMenuChoice, BootTextMenuChoice);
        menu.selection = NoBootMenuSelection;
        CallHook(HookShowBootMenu, ShowTextBootMenu);
    }
    return EFI_SUCCESS;
}

namespace Nv {

inline constexpr NvVariable BbsPopupCalled{u"BbsPopupCalled", "B540A530-6978-4DA7-91CB-7207D764D262"_guid,
                                           VariableAttributes::BootServiceAccess};

}  // namespace Nv

EFI_STATUS BootPopupMenuChoice()
{
    // Tells the platform's drivers that the boot came from the boot menu.
    constexpr u32 CalledMark = 0x55AA55AA;
    const EFI_STATUS status = WriteVariable(Nv::BbsPopupCalled, CalledMark);
    if (Post().setupRequested)
        return status;
    return LaunchBootMenuEntry(BootMenu().selection, true);
}
