#include "board/forms/BoardForms.h"

#include <algorithm>

#include "ToolProtocols.h"
#include "board/DebugLog.h"
#include "board/FormTexts.h"
#include "board/forms/FormParts.h"
#include "board/services/BootDeviceListHost.h"
#include "core/support/DevicePath.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Nvram.h"
#include "core/support/Protocols.h"
#include "core/variables/NvarStore.h"
#include "platform/MemoryTweak.h"
#include "platform/NBPlatformData.h"
#include "platform/UpdateEngine.h"
#include "tools/fans/FanTuning.h"
#include "uefi/DriverHealth.h"
#include "uefi/FormBrowser2.h"
#include "uefi/HiiConfigAccess.h"
#include "uefi/HiiConfigRouting.h"
#include "uefi/HiiDatabase.h"
#include "update/internet/InternetUpdate.h"
#include "update/support/SupportRequest.h"

using namespace board_forms;

namespace {

constexpr Guid BoardPackageListGuid = "2F8E5A71-4C3B-4D6E-9A0F-1B2C3D4E5F60"_guid;
constexpr Guid PasswordGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
// The variable whose questions' conditions make a control an exit action (the special-control list names it).
constexpr Guid ExitActionGuid = "3A6E1C5F-8B24-4D97-A0E3-5F1B7C9D2E48"_guid;
constexpr Guid DefaultsStoreGuid = "4599D26F-1A11-49B8-B91F-858745CFF824"_guid;
// The variables whose first word the lists of the pages count. Each is keyed in the setup data's special-control
// list, so that a control whose condition tests one of them is a template of that list.
constexpr Guid BootManagerGuid = "B4909CF3-7B93-4751-9BD8-5BA8220B9BB2"_guid;
constexpr Guid BootNowCountGuid = "052E6EB0-F240-42C5-8309-45874545C6B4"_guid;
constexpr Guid DriverManagerGuid = "C0B4FB05-15E5-4588-9FE9-B3D39C067715"_guid;
constexpr Guid LegacyOrderGuid = "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid;
constexpr Guid DynamicPagesGuid = "B63BF800-F267-4F55-9217-E97FB3B69846"_guid;
constexpr Guid HealthControllersGuid = "58279C2D-FB19-466E-B42E-CD437016DC25"_guid;
constexpr Guid LanguageListGuid = "6D1A2F3B-4C5E-4F70-8192-A3B4C5D6E7F8"_guid;
constexpr Guid HealthDriversGuid = "7E2B3A4C-5D6F-4081-92A3-B4C5D6E7F809"_guid;

constexpr NvVariable SetupNv{u"Setup", SetupVariableGuid};
constexpr NvVariable StdDefaultsNv{u"StdDefaults", DefaultsStoreGuid};
constexpr NvVariable MfgDefaultsNv{u"MfgDefaults", DefaultsStoreGuid};
// The chipset's records that the forms keep beside "Setup".
constexpr NvVariable PlatformDataNv{u"NBPlatformData", SetupVariableGuid};
constexpr NvVariable PlatformConfigNv{u"TorvexPlatformConfig", SetupVariableGuid};

// The chassis's intrusion latch: set when the case was opened, cleared from the Monitor page.
constexpr NvVariable CaseOpenedNv{u"TvxCaseOpened", SetupVariableGuid};
constexpr NvVariable HealthDriverCountNv{u"TvxHealthDriverCount", HealthDriversGuid,
                                         VariableAttributes::BootServiceAccess};

// The buffer stores that the forms' Config Access driver serves, each a variable in NVRAM under the driver.
struct ServedStore {
    const NvVariable& variable;
    usize size;
};
const std::array<ServedStore, 5> ServedStores{{
    {SetupNv, sizeof(SetupVariable)},
    {PlatformDataNv, sizeof(PlatformData)},
    {PlatformConfigNv, sizeof(PlatformConfig)},
    {Nv::NetConfigData, NetConfigDataSize},
    {Nv::RequestMailItemData, sizeof(RequestMailItemRecord)},
}};

// The Config Access driver of the forms: "Setup" lives in NVRAM under the driver.
struct SetupStorage {
    EfiHiiConfigAccessProtocol access;
    DevicePath path;
};

SetupStorage& Storage()
{
    static SetupStorage storage;
    return storage;
}

// "GUID=...&NAME=...": the part of a configuration header that names the variable, in lower-case hex.
String StoreName(const NvVariable& variable)
{
    constexpr char16_t digits[] = u"0123456789abcdef";
    String name = u"GUID=";
    for (u8 byte : BytesOf(variable.guid)) {
        name += digits[byte >> 4];
        name += digits[byte & 0xF];
    }
    name += u"&NAME=";
    for (char16_t character : StringView(variable.name)) {
        for (int shift = 12; shift >= 0; shift -= 4)
            name += digits[(character >> shift) & 0xF];
    }
    return name;
}

const ServedStore* StoreNamedIn(StringView request)
{
    for (const ServedStore& store : ServedStores) {
        const String name = StoreName(store.variable);
        if (request.size() > name.size() && EqualsIgnoringCase(request.substr(0, name.size()), name) &&
            request[name.size()] == u'&')
            return &store;
    }
    return nullptr;
}

// The store's variable, zero where it is shorter than the store (or missing).
Result<Buffer> ReadStore(const ServedStore& store)
{
    auto value = TRY(Buffer::Allocate(store.size));
    const Result<usize> read = ReadVariableInto(store.variable, value.AsBytes());
    if (!read && read.error() != EFI_NOT_FOUND)
        return Error(read.error());
    return value;
}

EFI_STATUS EFIAPI ExtractSetup(const EfiHiiConfigAccessProtocol*, const char16_t* request, const char16_t** progress,
                               char16_t** results)
{
    if (!progress || !results || !request)
        return EFI_INVALID_PARAMETER;
    *progress = request;
    const ServedStore* store = StoreNamedIn(request);
    if (!store)
        return EFI_NOT_FOUND;
    auto* routing = FindProtocol<EfiHiiConfigRoutingProtocol>();
    if (!routing)
        return EFI_NOT_FOUND;
    const Buffer value = TRY(ReadStore(*store));
    return routing->BlockToConfig(routing, request, value.data(), value.size(), results, progress);
}

EFI_STATUS EFIAPI RouteSetup(const EfiHiiConfigAccessProtocol*, const char16_t* configuration,
                             const char16_t** progress)
{
    if (!configuration || !progress)
        return EFI_INVALID_PARAMETER;
    *progress = configuration;
    const ServedStore* store = StoreNamedIn(configuration);
    if (!store)
        return EFI_NOT_FOUND;
    auto* routing = FindProtocol<EfiHiiConfigRoutingProtocol>();
    if (!routing)
        return EFI_NOT_FOUND;
    Buffer value = TRY(ReadStore(*store));
    usize size = value.size();
    TRY(routing->ConfigToBlock(routing, configuration, value.data(), &size, progress));
    return WriteVariableBytes(store->variable, value.AsBytes());
}

// The overclocking driver's tested settings, put into the browser's copy of "Setup" while it calls us: turbo on,
// the idle states off, and a steady clock.
EFI_STATUS LoadOptimizedOcSettings()
{
    const auto* browser = FindProtocol<EfiFormBrowser2Protocol>();
    if (!browser)
        return EFI_NOT_FOUND;
    String settings = FormatString(
        u"OFFSET=%04x&WIDTH=0001&VALUE=01&OFFSET=%04x&WIDTH=0001&VALUE=00&OFFSET=%04x&"
        u"WIDTH=0001&VALUE=05",
        SETUP_OFFSET(turboBoost), SETUP_OFFSET(cpuCStates), SETUP_OFFSET(spreadSpectrum));
    usize size = (settings.size() + 1) * sizeof(char16_t);
    return browser->BrowserCallback(browser, &size, settings.data(), false, &SetupVariableGuid, u"Setup");
}

// The tools open on the first slot that holds a module.
constexpr u16 FirstMemorySlot = 0;

// The Tools page's entries start the tools as any driver would: through the protocols that the setup driver installs.
EFI_STATUS StartTool(QuestionId question)
{
    switch (question) {
    case DramTweakerQuestion: {
        const auto* memory = FindProtocol<MemoryTweakProtocol>();
        return memory && memory->RunTweaker ? memory->RunTweaker(nullptr, FirstMemorySlot) : EFI_NOT_FOUND;
    }
    case FanTuningQuestion: {
        const auto* fans = FindProtocol<FanTuningToolProtocol>();
        return fans && fans->RunFanTuningPage ? fans->RunFanTuningPage() : EFI_NOT_FOUND;
    }
    case SystemBrowserQuestion: {
        auto* browser = FindProtocol<SystemBrowserToolProtocol>();
        return browser ? browser->RunSystemBrowser() : EFI_NOT_FOUND;
    }
    case CopyDriverQuestion: {
        auto* copy = FindProtocol<CopyDriverToolProtocol>();
        return copy ? copy->RunCopyDriver() : EFI_NOT_FOUND;
    }
    default:
        break;
    }
    auto* profiles = FindProtocol<UserDefaultsToolProtocol>();
    if (!profiles)
        return EFI_NOT_FOUND;
    switch (question) {
    case SaveProfileQuestion:
        return profiles->SaveUserDefault(0);
    case LoadProfileQuestion:
        return profiles->LoadUserDefault(0);
    case SaveProfileFileQuestion:
        return profiles->SaveProfileToFile ? profiles->SaveProfileToFile() : EFI_NOT_FOUND;
    default:
        return profiles->LoadProfileFromFile ? profiles->LoadProfileFromFile() : EFI_NOT_FOUND;
    }
}

EFI_STATUS EFIAPI SetupCallback(const EfiHiiConfigAccessProtocol*, BrowserAction action, QuestionId question,
                                IfrValueType, EfiIfrTypeValue*, BrowserActionRequest*)
{
    if (question >= SystemBrowserQuestion && question <= CopyDriverQuestion)
        return action == BrowserAction::Changed ? StartTool(question) : EFI_SUCCESS;
    if (question == LoadOptimizedOcQuestion)
        return action == BrowserAction::Changed ? LoadOptimizedOcSettings() : EFI_SUCCESS;
    if (question == InternetUpdateQuestion) {
        // The tool runs over the setup screen and returns only when no update happened.
        if (action == BrowserAction::Changed) {
            if (auto* tool = FindProtocol<InternetUpdateToolProtocol>())
                tool->RunInternetUpdate(nullptr, true);
        }
        return EFI_SUCCESS;
    }
    if (question == SupportRequestQuestion) {
        if (action == BrowserAction::Changed) {
            if (auto* tool = FindProtocol<SupportRequestToolProtocol>())
                tool->RunSupportForm();
        }
        return EFI_SUCCESS;
    }
    const bool favorite =
        question >= FirstFavoriteSlotQuestion && question < FirstFavoriteSlotQuestion + FavoriteSlotCount;
    if (question != ClearCaseOpenQuestion && question != DiskUpdateQuestion && !favorite)
        return EFI_UNSUPPORTED;
    if (action != BrowserAction::Changed)
        return EFI_SUCCESS;
    if (favorite) {
        SelectBoardFavoriteSlot(static_cast<u8>(question - FirstFavoriteSlotQuestion));
        return EFI_SUCCESS;
    }
    if (question == DiskUpdateQuestion) {
        // The setup driver lends the flash engine its update from disk when POST starts.
        const auto* engine = FindProtocol<UpdateEngineProtocol>();
        return engine && engine->RunDiskUpdate ? engine->RunDiskUpdate(false) : EFI_NOT_READY;
    }
    return WriteVariable(CaseOpenedNv, u8{0});
}

// The Driver Health page lists the drivers that report their health; drivers start after the board, so the count
// follows each one that arrives.
void EFIAPI CountHealthDrivers(EfiEvent, void*)
{
    WriteVariable(HealthDriverCountNv, static_cast<u16>(HandlesWith<EfiDriverHealthProtocol>().size()));
}

EFI_STATUS WatchHealthDrivers()
{
    EfiEvent event = nullptr;
    TRY(BootServices().CreateEvent(EventType::NotifySignal, Tpl::Callback, CountHealthDrivers, nullptr, &event));
    void* registration = nullptr;
    TRY(BootServices().RegisterProtocolNotify(&EfiDriverHealthProtocol::Id, event, &registration));
    CountHealthDrivers(event, nullptr);
    return EFI_SUCCESS;
}

}  // namespace

std::u16string_view TranslateBoardText(std::u16string_view text, std::string_view language)
{
    const auto* found = std::ranges::find(BoardFormLanguages, language);
    // The forms are written in the first language.
    if (found == std::begin(BoardFormLanguages) || found == std::end(BoardFormLanguages))
        return {};
    const auto index = static_cast<usize>(found - std::begin(BoardFormLanguages) - 1);
    for (const BoardFormText& row : BoardFormTexts) {
        if (row.english == text)
            return row.translations[index];
    }
    return {};
}

void FillStandardSetupDefaults(SetupVariable& setup)
{
    setup = {};
    setup.bootUpNumLock = 1;
    setup.hyperThreading = 1;
    setup.turboBoost = 1;
    setup.cpuCStates = 1;
    setup.virtualization = 1;
    setup.onboardAudio = 1;
    setup.onboardLan = 1;
    setup.usbLegacy = 1;
    setup.serialPort = 1;
    setup.rtcAlarmHour = 7;
    setup.rtcAlarmMinute = 30;
    setup.fanFailWarning = 1;
    setup.aboveFourGDecoding = 1;
    for (FanSettings& fan : setup.fans)
        fan = {.mode = 2, .source = 0, .temperatures = {30, 40, 50, 60, 70}, .duties = {20, 40, 60, 80}};
    setup.rstEnable = 1;
    setup.ledLighting = 1;
    setup.bootPickerSeconds = 5;
    setup.logo = 1;
    setup.startPage = 9;
}

void FillManufacturingSetupDefaults(SetupVariable& setup)
{
    // The line tests the board with everything on screen and nothing that could hide a fault.
    FillStandardSetupDefaults(setup);
    setup.turboBoost = 0;
    setup.cpuCStates = 0;
    setup.logo = 0;
    setup.caseOpenWarning = 1;
    for (FanSettings& fan : setup.fans)
        fan.mode = 4;
}

void WriteBoardForms(IfrBuilder& ifr)
{
    SetupForms setup(ifr);
    ifr.FormSet({.guid = BoardFormSetGuid, .title = u"Setup", .help = u"The board's settings."}, [&] {
        ifr.Class(BoardFormSetClass);
        ifr.Subclass(BoardFormSetSubclass);
        ifr.DefaultStore(u"Standard Defaults", IfrDefaultStandard);
        ifr.DefaultStore(u"Manufacturing Defaults", IfrDefaultManufacturing);
        ifr.DefaultStore(u"Quiet Fans", QuietFansStore);
        ifr.VarStore(SetupStore, SetupVariableGuid, "Setup", sizeof(SetupVariable));
        ifr.VarStoreEfi(TimeoutStore, GlobalVariableGuid, 7, "Timeout", sizeof(u16));
        ifr.VarStore(PasswordStore, PasswordGuid, "TvxPassword", sizeof(PasswordRecord));
        ifr.VarStoreEfi(BootOrderStore, GlobalVariableGuid, 7, "BootOrder", MaxBootOptions * sizeof(u16));
        ifr.VarStore(ExitActionStore, ExitActionGuid, "TvxExitAction", sizeof(u16));
        ifr.VarStoreEfi(LanguageStore, GlobalVariableGuid, 7, "PlatformLang", 8);
        // What the lists count. The engine keeps the language list and the legacy group's devices itself; the boot
        // manager writes the option counts and the legacy groups, the engine the form sets and the controllers.
        ifr.VarStore(LanguageListStore, LanguageListGuid, "PlatformLangCodes", sizeof(u16));
        ifr.VarStoreEfi(BootCountStore, BootManagerGuid, 2, "BootManager", sizeof(u16));
        ifr.VarStoreEfi(BootOverrideCountStore, BootNowCountGuid, 2, "BootNowCount", sizeof(u16));
        ifr.VarStoreEfi(DriverCountStore, DriverManagerGuid, 2, "DriverManager", sizeof(u16));
        ifr.VarStoreEfi(DriverOrderStore, GlobalVariableGuid, 7, "DriverOrder", MaxBootOptions * sizeof(u16));
        ifr.VarStoreEfi(LegacyGroupCountStore, LegacyOrderGuid, 2, "LegacyDev", sizeof(u16));
        ifr.VarStore(LegacyDeviceCountStore, LegacyOrderGuid, "TvxLegacyDeviceCount", sizeof(u16));
        ifr.VarStoreEfi(LegacyOrderStore, LegacyOrderGuid, 7, "LegacyDevOrder", 512);
        ifr.VarStoreEfi(DynamicPagesStore, DynamicPagesGuid, 2, "DynamicPageCount", sizeof(u64));
        ifr.VarStoreEfi(HealthDriverCountStore, HealthDriversGuid, 2, "TvxHealthDriverCount", sizeof(u16));
        ifr.VarStoreEfi(HealthControllerCountStore, HealthControllersGuid, 2, "DrvHealthCtrlCnt", sizeof(u64));
        // What the chipset's drivers found and keep, which the easy mode's tiles read from the browser.
        ifr.VarStore(PlatformDataStore, SetupVariableGuid, "NBPlatformData", sizeof(PlatformData));
        ifr.VarStore(PlatformConfigStore, SetupVariableGuid, "TorvexPlatformConfig", sizeof(PlatformConfig));
        // The network client's settings and the support request's contact details, which the tools read and write
        // through the browser while setup runs.
        ifr.VarStore(NetConfigStore, BoardVariableGuid, "NetConfigData", NetConfigDataSize);
        ifr.VarStore(RequestMailStore, BoardVariableGuid, "RequestMailItemData", sizeof(RequestMailItemRecord));
        ifr.Form(BoardForm::Root, u"Setup", [&] {
            for (const auto& [form, title] : {std::pair{BoardForm::Main, u"Main"},
                                              {BoardForm::Tuning, u"Tuning"},
                                              {BoardForm::Advanced, u"Advanced"},
                                              {BoardForm::Tools, u"Tools"},
                                              {BoardForm::Monitor, u"Monitor"},
                                              {BoardForm::Security, u"Security"},
                                              {BoardForm::Boot, u"Boot"},
                                              {BoardForm::Exit, u"Exit"}})
                ifr.Ref({.prompt = IfrText(std::u16string_view(title)), .help = u"A page of the board's settings."},
                        form);
        });
        // Page 3 is the favourites page and page 5 the one that it returns to.
        WriteTuning(ifr, setup);
        WriteFavourites(ifr, setup);
        WriteAdvanced(ifr, setup);
        WriteMain(ifr, setup);
        WriteTools(ifr, setup);
        WriteMonitor(ifr, setup);
        WriteSecurity(ifr, setup);
        WriteBoot(ifr, setup);
        WriteExit(ifr);
        WriteAdvancedPages(ifr, setup);
        WriteBootPages(ifr);
    });
}

std::vector<u8> BuildDefaultStore(const SetupVariable& value)
{
    constexpr char name[] = "Setup";
    NvarRecordHead head{.signature = {'N', 'V', 'A', 'R'},
                        .size = 0,
                        .next = {0xFF, 0xFF, 0xFF},
                        .flags = nvar::ValidVariable | nvar::InlineGuid | nvar::AsciiName};
    const usize size = sizeof(head) + sizeof(Guid) + sizeof(name) + sizeof(value);
    head.size = static_cast<u16>(size);
    std::vector<u8> store;
    const auto append = [&](Bytes bytes) { store.insert(store.end(), bytes.begin(), bytes.end()); };
    append(BytesOf(head));
    append(BytesOf(SetupVariableGuid));
    append(Bytes(reinterpret_cast<const u8*>(name), sizeof(name)));
    append(BytesOf(value));
    // The table of GUIDs that records without one of their own would name by index.
    append(BytesOf(SetupVariableGuid));
    return store;
}

EFI_STATUS StoreSetupDefaultsOnFirstBoot()
{
    if (VariableExists(SetupNv))
        return EFI_SUCCESS;
    auto standard = TRY(TryMake<SetupVariable>());
    auto manufacturing = TRY(TryMake<SetupVariable>());
    FillStandardSetupDefaults(*standard);
    FillManufacturingSetupDefaults(*manufacturing);
    TRY(WriteVariableBytes(StdDefaultsNv, BuildDefaultStore(*standard)));
    TRY(WriteVariableBytes(MfgDefaultsNv, BuildDefaultStore(*manufacturing)));
    TRY(WriteVariable(SetupNv, *standard));
    BoardLog("setup forms: stored the defaults of \"Setup\" and its default stores");
    return EFI_SUCCESS;
}

// No password yet, and the logo on: the POST screen reads the record as soon as the display is there, before any
// setup has run.
EFI_STATUS StorePasswordRecordOnFirstBoot()
{
    constexpr NvVariable passwords{u"TvxPassword", PasswordGuid};
    if (VariableExists(passwords))
        return EFI_SUCCESS;
    PasswordRecord record{};
    record.quietBoot = 1;
    TRY(WriteVariable(passwords, record));
    BoardLog("setup forms: stored the password record, with quiet boot on");
    return EFI_SUCCESS;
}

// The chipset's memory driver finds the modules' two extended profiles at every boot, and the board offers the CPU
// EZ OC switch.
EFI_STATUS StorePlatformData()
{
    PlatformData data{};
    data.xmpProfile1 = 1;
    data.xmpProfile2 = 1;
    TRY(WriteVariable(PlatformDataNv, data));
    if (!VariableExists(PlatformConfigNv))
        TRY(WriteVariable(PlatformConfigNv, PlatformConfig{}));
    constexpr NvVariable ezConfig{u"EzConfigData", SetupVariableGuid};
    if (!VariableExists(ezConfig))
        TRY(WriteVariable(ezConfig, std::array<u8, 5>{1}));
    return EFI_SUCCESS;
}

EFI_STATUS PublishBoardForms()
{
    TRY(StoreSetupDefaultsOnFirstBoot());
    TRY(StorePlatformData());
    TRY(StorePasswordRecordOnFirstBoot());
    TRY(LocateHiiProtocols());
    TRY(WatchHealthDrivers());
    SetupStorage& storage = Storage();
    storage.path =
        DevicePath().AddNode(AcpiNode{.hid = 0x0A0341D0, .uid = 0}).AddNode(PciNode{.function = 0, .device = 0x1F});
    storage.access = {ExtractSetup, RouteSetup, SetupCallback};
    const EfiHandle driver = TRY(InstallInterface(EfiDevicePath::Id, storage.path.Raw()));
    TRY(InstallProtocol(storage.access, driver));

    IfrBuilder ifr;
    WriteBoardForms(ifr);
    const auto list = TRY(ifr.PackageList(BoardPackageListGuid, BoardFormLanguages, TranslateBoardText));
    HiiHandle handle = nullptr;
    TRY(Hii().database->NewPackageList(Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list.data()),
                                       driver, &handle));
    board_forms::ShowMachineOnMain(ifr, handle);
    return EFI_SUCCESS;
}
