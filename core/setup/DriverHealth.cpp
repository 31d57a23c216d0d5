#include "core/setup/DriverHealth.h"

#include <algorithm>

#include "PostServicesProtocol.h"
#include "core/forms/CallbackContext.h"
#include "core/support/DeviceNames.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "core/variables/SetupData.h"
#include "strings/DriverHealth.h"
#include "uefi/ComponentName2.h"
#include "uefi/FormBrowser2.h"
#include "ui/ApplicationObject.h"
#include "ui/PageObject.h"

namespace {

// A driver's message list may be long; the box shows this many of its strings.
constexpr usize ShownMessages = 15;
// Message-box types of the POST services.
constexpr u8 InformationBox = 1;
constexpr u8 QuestionBox = 2;
constexpr u8 FirstButton = 0;

// What the page acts on: the driver chosen last and its controllers.
struct ChosenDriver {
    EfiHandle handle = nullptr;
    EfiDriverHealthProtocol* health = nullptr;
    std::vector<HealthRecord> records;
};

ChosenDriver& Chosen()
{
    static ChosenDriver chosen;
    return chosen;
}

// Every call into a driver's health protocol may make it update its forms or call the browser back.
class DriverHealthCall {
public:
    DriverHealthCall() : inDriver_(DriverCalls().driverCallInProgress), allowed_(DriverCalls().callbackAllowed) {}

private:
    DriverCallFlag inDriver_;
    DriverCallFlag allowed_;
};

// The index-th handle that really carries the protocol.
std::optional<std::pair<EfiHandle, EfiDriverHealthProtocol*>> FindHealthDriver(u16 index)
{
    u16 seen = 0;
    for (EfiHandle handle : HandlesWith<EfiDriverHealthProtocol>()) {
        auto* health = FindProtocol<EfiDriverHealthProtocol>(handle);
        if (!health)
            continue;
        if (seen++ == index)
            return std::pair(handle, health);
    }
    return std::nullopt;
}

struct HealthReport {
    DriverHealthStatus status = DriverHealthStatus::Healthy;
    PoolPtr<EfiDriverHealthHiiMessage> messages;
    HiiHandle form = nullptr;
};

Result<HealthReport> QueryHealth(EfiDriverHealthProtocol* health, EfiHandle controller, EfiHandle child)
{
    HealthReport report;
    EfiDriverHealthHiiMessage* messages = nullptr;
    const EFI_STATUS status = [&] {
        DriverHealthCall call;
        return health->GetHealthStatus(health, controller, child, &report.status, &messages, &report.form);
    }();
    report.messages.reset(messages);
    if (Failed(status))
        return Error(status);
    return report;
}

EFI_STATUS Repair(EfiDriverHealthProtocol* health, EfiHandle controller, EfiHandle child)
{
    DriverHealthCall call;
    return health->Repair(health, controller, child, nullptr);
}

String NamedWithStatus(const String& name, DriverHealthStatus status)
{
    const char16_t* text = HealthStatusText(status);
    return text ? FormatString(u"%s     %s", name, text) : name;
}

std::string FirstLanguage(const char* languages)
{
    std::string_view list = languages ? languages : "";
    return std::string(list.substr(0, list.find(';')));
}

String DriverName(EfiHandle driver)
{
    if (auto* names = FindProtocol<EfiComponentName2Protocol>(driver)) {
        const char16_t* name = nullptr;
        const std::string language = FirstLanguage(names->supportedLanguages);
        if (Succeeded(names->GetDriverName(names, language.c_str(), &name)) && name)
            return String(name);
    }
    if (const auto path = DevicePath::OfHandle(driver))
        return DevicePathToSimpleText(*path);
    return FormatString(u"Driver At Handle %x", reinterpret_cast<usize>(driver));
}

// Asks the user through the POST services' message box; false when there is none or it fails.
bool AskToProceed(StringId question)
{
    auto* post = FindProtocol<PostServicesProtocol>();
    if (!post)
        return false;
    const String title = LoadHiiString(Str::DriverHealthTitle);
    const String text = LoadHiiString(question);
    u8 choice = 0xFF;
    if (Failed(post->ShowPostMessageBox(title.c_str(), text.c_str(), QuestionBox, &choice)))
        return false;
    return choice == FirstButton;
}

// Shows the driver's configuration form as a page under the entry that the user chose.
void OpenConfigurationPage(SetupControlRecord& control, HiiHandle form)
{
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 0; index < lists.pages.size(); ++index) {
        SetupPageRecord& page = lists.pages[index];
        if (form == nullptr || page.package != form)
            continue;
        page.flags = page.flags & ~PageFlags::Hidden;
        page.parentPageId = control.pageId;
        control.refPageIndex = static_cast<u16>(index);
        // On screen the form opens at once; its page object keeps a copy of the record, by which Esc finds the way
        // back to the entry.
        if (ApplicationObject* application = Application())
            if (PageObject* shown = application->Page(index)) {
                shown->pageData.flags = page.flags;
                shown->pageData.parentPageId = page.parentPageId;
                application->currentPage = index;
                application->rebuildPage = true;
            }
        return;
    }
}

template <typename Visit>
void ForEachOpen(EfiHandle handle, Visit&& visit)
{
    Guid** protocols = nullptr;
    usize protocolCount = 0;
    if (Failed(BootServices().ProtocolsPerHandle(handle, &protocols, &protocolCount)))
        return;
    const auto ownedProtocols = PoolArray<Guid*>::Adopt(protocols, protocolCount);
    for (const Guid* protocol : ownedProtocols) {
        EfiOpenProtocolInformation* entries = nullptr;
        usize entryCount = 0;
        if (Failed(BootServices().OpenProtocolInformation(handle, protocol, &entries, &entryCount)))
            continue;
        const auto ownedEntries = PoolArray<EfiOpenProtocolInformation>::Adopt(entries, entryCount);
        for (const EfiOpenProtocolInformation& entry : ownedEntries)
            visit(entry);
    }
}

PoolArray<EfiHandle> LocateHandlesOfAll()
{
    usize count = 0;
    EfiHandle* handles = nullptr;
    if (Failed(BootServices().LocateHandleBuffer(SearchType::AllHandles, nullptr, nullptr, &count, &handles)))
        return {};
    return PoolArray<EfiHandle>::Adopt(handles, count);
}

bool HasHealth(EfiHandle driver)
{
    return driver && FindProtocol<EfiDriverHealthProtocol>(driver) != nullptr;
}

// Bus drivers that made `controller` name it as their child; when none of them reports on its health, the search
// goes on up the tree. A handle is looked at once, so that a loop of openings cannot recurse for ever.
std::optional<HealthManager> FindManagerAbove(EfiHandle controller, std::vector<EfiHandle>& seen)
{
    if (std::ranges::find(seen, controller) != seen.end())
        return std::nullopt;
    seen.push_back(controller);
    std::vector<EfiHandle> parents;
    for (EfiHandle handle : LocateHandlesOfAll()) {
        std::optional<HealthManager> found;
        ForEachOpen(handle, [&](const EfiOpenProtocolInformation& entry) {
            if (found || !Has(entry.attributes, OpenAttributes::ByChildController) || entry.controller != controller)
                return;
            if (HasHealth(entry.agent))
                found = HealthManager{entry.agent, handle, controller};
            else if (std::ranges::find(parents, handle) == parents.end())
                parents.push_back(handle);
        });
        if (found)
            return found;
    }
    for (EfiHandle parent : parents) {
        if (auto found = FindManagerAbove(parent, seen))
            return found;
    }
    return std::nullopt;
}

}  // namespace

const char16_t* HealthStatusText(DriverHealthStatus status)
{
    constexpr const char16_t* texts[] = {u"Healthy", u"Repair Required",    u"Configuration Required",
                                         u"Failed",  u"Reconnect Required", u"Reboot Required"};
    const auto index = static_cast<usize>(status);
    return index < std::size(texts) ? texts[index] : nullptr;
}

std::optional<String> DriverHealthDriverText(u16 index)
{
    const auto driver = FindHealthDriver(index);
    if (!driver)
        return std::nullopt;
    const auto [handle, health] = *driver;
    const auto report = QueryHealth(health, nullptr, nullptr);
    const String name = DriverName(handle);
    return report ? NamedWithStatus(name, report->status) : name;
}

void StoreDriverHealthCount(u16 driverIndex)
{
    const u64 count = CollectDriverHealthControllers(driverIndex);
    WriteVariable(DriverHealthControllerCount, count);
}

u16 CollectDriverHealthControllers(u16 driverIndex)
{
    ChosenDriver& chosen = Chosen();
    chosen = ChosenDriver();
    DriverHealthCall call;
    const auto driver = FindHealthDriver(driverIndex);
    if (!driver)
        return 0;
    chosen.handle = driver->first;
    chosen.health = driver->second;
    const auto handles = LocateHandlesOfAll();
    for (EfiHandle controller : handles) {
        if (const auto report = QueryHealth(chosen.health, controller, nullptr))
            chosen.records.push_back({controller, nullptr, report->status});
        for (EfiHandle child : handles) {
            if (const auto report = QueryHealth(chosen.health, controller, child))
                chosen.records.push_back({controller, child, report->status});
        }
    }
    return static_cast<u16>(std::min<usize>(chosen.records.size(), 0xFFFF));
}

const std::vector<HealthRecord>& DriverHealthControllers()
{
    return Chosen().records;
}

std::optional<String> DriverHealthControllerText(HealthRecord& record)
{
    ChosenDriver& chosen = Chosen();
    if (!chosen.health)
        return std::nullopt;
    const auto report = QueryHealth(chosen.health, record.controller, record.child);
    if (!report)
        return std::nullopt;
    record.status = report->status;

    String name;
    if (auto* names = FindProtocol<EfiComponentName2Protocol>(chosen.handle)) {
        const char16_t* text = nullptr;
        if (Succeeded(
                names->GetControllerName(names, record.controller, record.child, names->supportedLanguages, &text)) &&
            text)
            name = text;
    }
    if (name.empty())
        name = FormatString(u"Controller %x Child %x", reinterpret_cast<usize>(record.controller),
                            reinterpret_cast<usize>(record.child));
    return NamedWithStatus(name, record.status);
}

void RepairDriverHealthEntry(SetupControlRecord& control, u16 entryIndex)
{
    ChosenDriver& chosen = Chosen();
    if (!chosen.health || entryIndex >= chosen.records.size() || !FindProtocol<PostServicesProtocol>())
        return;
    const HealthRecord record = chosen.records[entryIndex];
    EfiDriverHealthProtocol* health = chosen.health;

    std::optional<HealthReport> report;
    switch (record.status) {
    case DriverHealthStatus::Healthy:
    case DriverHealthStatus::Failed:
        if (auto queried = QueryHealth(health, record.controller, record.child))
            report = std::move(*queried);
        break;
    case DriverHealthStatus::RepairRequired:
        if (Succeeded(Repair(health, record.controller, record.child))) {
            if (auto queried = QueryHealth(health, record.controller, record.child))
                report = std::move(*queried);
        }
        break;
    case DriverHealthStatus::ConfigurationRequired:
        break;
    case DriverHealthStatus::ReconnectRequired:
        if (AskToProceed(Str::ReconnectControllerQuestion)) {
            BootServices().DisconnectController(record.controller, nullptr, nullptr);
            BootServices().ConnectController(record.controller, nullptr, nullptr, true);
        }
        return;
    case DriverHealthStatus::RebootRequired:
        if (AskToProceed(Str::RebootSystemQuestion)) {
            for (const HealthRecord& other : chosen.records) {
                if (other.status == DriverHealthStatus::RepairRequired)
                    Repair(health, other.controller, other.child);
            }
            chosen.records.clear();
            ResetSystem(ResetType::Cold);
        }
        return;
    }

    if (record.status == DriverHealthStatus::ConfigurationRequired ||
        (report && report->status == DriverHealthStatus::ConfigurationRequired)) {
        if (!report) {
            if (auto queried = QueryHealth(health, record.controller, record.child))
                report = std::move(*queried);
        }
        if (report && report->form) {
            ShowHealthMessages(report->messages.get());
            OpenConfigurationPage(control, report->form);
        }
        return;
    }
    if (report)
        ShowHealthMessages(report->messages.get());
}

void ShowHealthMessages(const EfiDriverHealthHiiMessage* messages)
{
    if (!messages)
        return;
    String text;
    for (usize index = 0; index < ShownMessages && messages[index].package; ++index) {
        if (messages[index].stringId == 0xFFFF)
            continue;
        if (const auto line = FindHiiString(messages[index].package, messages[index].stringId)) {
            text += *line;
            text += u'\n';
        }
    }
    auto* post = FindProtocol<PostServicesProtocol>();
    if (text.empty() || !post)
        return;
    const String title = LoadHiiString(Str::DriverHealthTitle);
    u8 choice = 0;
    post->ShowPostMessageBox(title.c_str(), text.c_str(), InformationBox, &choice);
}

EFI_STATUS RepairDriverHealth(const DevicePath& path)
{
    const auto located = TRY(LocateDevicePath(EfiDevicePath::Id, path));
    const auto manager = FindDriverHealthManager(located.handle);
    if (!manager)
        return EFI_UNSUPPORTED;
    auto* health = TRY(HandleProtocol<EfiDriverHealthProtocol>(manager->driver));
    const auto report = TRY(QueryHealth(health, manager->controller, manager->child));
    TRY(LocateInterface(EfiFormBrowser2Protocol::Id));
    if (report.status == DriverHealthStatus::RepairRequired &&
        Failed(Repair(health, manager->controller, manager->child)))
        return EFI_UNSUPPORTED;
    const auto after = TRY(QueryHealth(health, manager->controller, manager->child));
    return after.status == DriverHealthStatus::Healthy ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

std::optional<HealthManager> FindDriverHealthManager(EfiHandle controller)
{
    std::optional<HealthManager> found;
    ForEachOpen(controller, [&](const EfiOpenProtocolInformation& entry) {
        if (!found && Has(entry.attributes, OpenAttributes::ByDriver) && HasHealth(entry.agent))
            found = HealthManager{entry.agent, controller, nullptr};
    });
    if (found)
        return found;
    std::vector<EfiHandle> seen;
    return FindManagerAbove(controller, seen);
}
