#include "core/setup/DefaultHooks.h"

#include <atomic>

#include "SetupForms.h"
#include "core/support/AccessLevel.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Hooks.h"
#include "core/support/Nvram.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "core/support/StatusCodes.h"
#include "core/variables/PasswordRecord.h"
#include "core/variables/SetupData.h"
#include "platform/OemBadging.h"
#include "post/BootFlows.h"
#include "post/BootPassword.h"
#include "post/ConsoleArrival.h"
#include "post/KeyOptions.h"
#include "post/PostLogo.h"
#include "post/PostScreen.h"
#include "post/TextShadowScreen.h"
#include "render/Pointer.h"
#include "strings/SetupLoop.h"
#include "uefi/SimpleTextIn.h"
#include "uefi/SystemTable.h"

namespace {

constexpr Guid BoardFormSet = SetupFormSetGuid;
// Heads a group of the top tab table; its form-id field is the group's key, the boot flow that it serves.
constexpr Guid TabGroupMarker = "9204ECBE-A665-49D3-86DE-081299E223EF"_guid;

constexpr u64 BootToFirmwareUiSupported = 1;

constexpr std::array<PageTableRow, 11> TopLevelPageTable{{
    {BoardFormSet, SetupForm::Main, nullptr},
    {BoardFormSet, 0x2712, nullptr},
    {BoardFormSet, 0x2715, nullptr},
    {BoardFormSet, 0x2716, nullptr},
    {BoardFormSet, SetupForm::Tuning, nullptr},
    {BoardFormSet, SetupForm::Advanced, nullptr},
    {BoardFormSet, SetupForm::Tools, nullptr},
    {BoardFormSet, SetupForm::Monitor, nullptr},
    {BoardFormSet, SetupForm::Security, nullptr},
    {BoardFormSet, SetupForm::Boot, nullptr},
    {BoardFormSet, SetupForm::Exit, nullptr},
}};

constexpr std::array<PageTableRow, 2> HiddenPageTable{{
    {BoardFormSet, SetupForm::Root, nullptr},
    {"ACA9F304-21E2-4852-9875-7FF4881D67A5"_guid, 0, nullptr},
}};

// Groups of tabs: a header row, then its entries up to the next header.
constexpr std::array<PageTableRow, 9> TopTabGroupTable{{
    {TabGroupMarker, 0, nullptr},
    {BoardFormSet, SetupForm::Main, nullptr},
    {BoardFormSet, SetupForm::Tuning, nullptr},
    {BoardFormSet, SetupForm::Advanced, nullptr},
    {BoardFormSet, SetupForm::Tools, nullptr},
    {BoardFormSet, SetupForm::Monitor, nullptr},
    {BoardFormSet, SetupForm::Security, nullptr},
    {BoardFormSet, SetupForm::Boot, nullptr},
    {BoardFormSet, SetupForm::Exit, nullptr},
}};

constexpr usize TopTabCapacity = 10;

struct TopTabs {
    std::array<PageTableRow, TopTabCapacity> entries{};
    usize count = 0;
    bool filled = false;
};

constinit TopTabs topTabs;
constinit std::atomic<bool> bootMenuMessageShown = false;

// A record that only reports a change of the lock keys.
bool IsStateOnly(const KeyData& key)
{
    return Has(key.toggleState, KeyToggleState::KeyStateExposed) && key.scanCode == ScanCode::Null &&
           key.character == 0;
}

bool IsPlainKey(const KeyData& key, ScanCode scan)
{
    return key.character == 0 && key.scanCode == scan && MatchKeyShiftState(std::to_underlying(key.shiftState), 0);
}

void ActOnPostKey(const KeyData& key)
{
    PostContext& post = Post();
    if (IsPlainKey(key, ScanCode::Delete) || key.rawCode == RawKeyCode::Delete || IsPlainKey(key, ScanCode::F2)) {
        if (!post.setupRequested.exchange(true))
            SendStatusCode(StatusCodeKind::Progress, StatusCode::SetupKeyPressed);
        return;
    }
    if (IsPlainKey(key, ScanCode::F11)) {
        if (!bootMenuMessageShown.exchange(true))
            PrintPostMessage(LoadConsoleString(Str::EnteringBootMenu), true);
        post.requestedBootFlow = BootFlow::BootMenu;
        return;
    }
    for (const KeyOptionHotkey& hotkey : KeyOptionHotkeys()) {
        if (hotkey.scanCode == std::to_underlying(key.scanCode) && hotkey.character == key.character &&
            MatchKeyShiftState(std::to_underlying(key.shiftState), hotkey.shiftState)) {
            post.hotkeyOption = hotkey.bootOption;
            post.requestedBootFlow = BootFlow::HotkeyBoot;
            return;
        }
    }
    if (CheckPostKeyList(key)) {
        post.requestedBootFlow = BootFlow::UpdateFromDisk;
        return;
    }
    // TAB while the quiet-boot logo is up leaves it for the text POST screen.
    if (key.character == u'\t' && key.scanCode == ScanCode::Null && PostScreen().quietBoot) {
        PostScreen().quietBoot = false;
        HidePointer();
        ClearLogoScreen();
        CallHook(HookQuietBootTab);
        SwitchToTextPostScreen();
    }
}

bool PageMatches(const SetupPageRecord& page, const PageTableRow& row, const SetupLists& lists)
{
    if (page.formId != row.formId || (row.package && row.package != page.package))
        return false;
    return page.formSetIndex < lists.formSets.size() && lists.formSets[page.formSetIndex].guid == row.formSet;
}

template <typename Visit>
void ForEachMatchingPage(std::span<const PageTableRow> rows, Visit visit)
{
    SetupLists& lists = OwnSetupData().Current();
    for (const PageTableRow& row : rows)
        for (u32 index = 0; index < lists.pages.size(); ++index)
            if (SetupPageRecord& page = lists.pages[index]; PageMatches(page, row, lists))
                visit(page);
}

// Appends the entries of the group with that key; false when there is no such group.
bool AppendTabGroup(u32 key)
{
    bool appended = false;
    bool inGroup = false;
    for (const PageTableRow& row : TopTabGroupTable) {
        if (row.formSet == TabGroupMarker) {
            if (inGroup)
                break;
            inGroup = row.formId == key;
            continue;
        }
        if (!inGroup || topTabs.count == topTabs.entries.size())
            continue;
        topTabs.entries[topTabs.count++] = row;
        appended = true;
    }
    return appended;
}

}  // namespace

EFI_STATUS DefaultBootToFirmwareUi()
{
    ResetPostMessageArea();
    TRY(WriteVariable(
        Nv::OsIndicationsSupported.With(VariableAttributes::BootServiceAccess | VariableAttributes::RuntimeAccess),
        BootToFirmwareUiSupported));
    VariableAttributes attributes{};
    const Result<u64> indications = ReadVariable<u64>(Nv::OsIndications, &attributes);
    if (!indications)
        return indications.error();
    if ((*indications & BootToFirmwareUiSupported) == 0)
        return EFI_SUCCESS;
    WriteVariable(Nv::BootFlow, std::to_underlying(BootFlow::FirmwareUi));
    // The request is served once: only its bit goes, whatever else the operating system asked for stays.
    return WriteVariable(Nv::OsIndications.With(attributes), *indications & ~BootToFirmwareUiSupported);
}

void DefaultCheckPostHotkeys()
{
    const EfiSystemTable& system = SystemTable();
    if (!system.conIn || !system.consoleInHandle)
        return;
    KeyCodeInputProtocol* input = FindProtocol<KeyCodeInputProtocol>(system.consoleInHandle);
    if (!input)
        return;
    const PostContext& post = Post();
    if (post.setupRequested || post.requestedBootFlow != BootFlow::Normal || post.warningReadsKeys)
        return;
    KeyData key{};
    while (Succeeded(input->ReadKey(input, &key))) {
        if (IsStateOnly(key))
            continue;
        // Keys typed ahead behind the first one are dropped, so that one press does one thing.
        KeyData behind{};
        while (Succeeded(input->ReadKey(input, &behind)) && !IsStateOnly(behind)) {
        }
        ActOnPostKey(key);
    }
}

bool CheckPostKeyList(const KeyData& key)
{
    for (const PostKeyCheck check : BootFlowHandlerList) {
        EFI_STATUS (*handler)(const BootFlowRow&) = nullptr;
        // A check that takes the key but names no handler, or a flow table without the row, leaves the key to the
        // next check: a flow without its handler would do nothing.
        if (check(key.character, std::to_underlying(key.scanCode), std::to_underlying(key.shiftState), &handler) &&
            handler && SetUpdateFromDiskHandler(handler))
            return true;
    }
    return false;
}

void DefaultBeforeEfiBoot()
{
    StopPostTimer();
    StopPointer();
}

void DefaultEnterSetup()
{
    ForEachMatchingPage(TopLevelPageTable, [](SetupPageRecord& page) { page.parentPageId = 0; });
    ForEachMatchingPage(HiddenPageTable, [](SetupPageRecord& page) {
        page.flags = (page.flags | PageFlags::Hidden) & ~PageFlags::SpecialClass;
    });
    const u32 bootFlow = ReadVariable<u32>(Nv::BootFlow).value_or(0);
    // The tab list is filled once per boot: a later entry must not append the same tabs again.
    if (topTabs.filled)
        return;
    if (AppendTabGroup(bootFlow) || AppendTabGroup(0))
        topTabs.filled = true;
}

void DefaultDrawPostLogo()
{
    SetPreferredGraphicsMode();
    Result<Buffer> logo = LoadLogoSection(0);
    HidePointer();
    StartTrackingDrawnArea();
    bool allDrawn = true;
    // A logo that animates takes its buffer over; whatever is left of it goes with `logo`.
    if (logo)
        allDrawn = DrawImageAtPosition(*logo, {Placement::Centre}, true).has_value();
    for (const EfiHandle handle : HandlesWith<OemBadgingProtocol>())
        if (OemBadgingProtocol* badging = FindProtocol<OemBadgingProtocol>(handle))
            allDrawn = DrawBadgingImages(*badging, false) && allDrawn;
    StopTrackingDrawnArea();
    // The table must describe exactly what the screen shows.
    if (allDrawn)
        PublishDrawnLogoBgrt();
    ShowPointer();
    // An image that starts later is given this mode again, whatever setup or a menu chose since.
    if (LocateGopWithDevicePath()) {
        PostScreenState& screen = PostScreen();
        GetScreenResolution(screen.logoWidth, screen.logoHeight);
    }
}

void DefaultBeforeUserInterface()
{
    if (CurrentAccessLevel() != AccessLevel::Undecided)
        return;
    constexpr u32 AdministratorInstalled = 2;
    if ((GetPasswordInstalledMask() & AdministratorInstalled) == 0) {
        SetAccessLevel(AccessLevel::Administrator);
        return;
    }
    HidePointer();
    ClearLogoScreen();
    ShowPointer();
    usize attempts = 3;
    if (PromptPassword(EmptyAllowed::User, attempts) != AccessLevel::Undecided)
        return;
    // Nobody passed: the machine does nothing more until it is reset.
    for (;;) {
        EfiSimpleTextInputProtocol* in = SystemTable().conIn;
        if (!in)
            continue;
        usize index = 0;
        BootServices().WaitForEvent(1, &in->waitForKey, &index);
        EfiInputKey key{};
        in->ReadKeyStroke(in, &key);
    }
}

void DefaultPointerService()
{
    // The service as it is installed: during POST nothing has started it yet.
    MousePointerProtocol* pointer = FindProtocol<MousePointerProtocol>();
    if (!pointer)
        return;
    pointer->Poll(pointer, 0, 0);
    // A click of any kind is the user taking over, as a key is; a boot under way needs the POST timer no more.
    PointerEvent event = PointerEvent::None;
    const bool clicked =
        Succeeded(pointer->GetEvent(pointer, &event)) &&
        (event == PointerEvent::RightClick || event == PointerEvent::Click || event == PointerEvent::DoubleClick);
    if (clicked || Post().state == PostState::Booting)
        StopPostTimer();
}

std::span<const PageTableRow> TopTabList()
{
    return std::span(topTabs.entries).first(topTabs.count);
}
