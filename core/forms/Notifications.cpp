#include "core/forms/Notifications.h"

#include <algorithm>
#include <vector>

#include "core/forms/CallbackContext.h"
#include "core/support/Scoped.h"
#include "core/variables/SetupData.h"
#include "core/variables/SetupLinks.h"
#include "core/variables/VariableCache.h"

namespace {

struct Notification {
    HiiHandle handle;
    HiiDatabaseNotifyType type;
    std::shared_ptr<IfrSource> package;  // For NEW and ADD: the forms as they were when the change came.
};

struct NotificationState {
    std::vector<Notification> queue;
    bool pending = false;
    bool processing = false;
    HiiHandle updating = nullptr;  // A package list whose forms were removed and are about to come back.
};

NotificationState& State()
{
    static NotificationState state;
    return state;
}

bool IsKnown(HiiHandle handle)
{
    return Forms().EntryOf(handle).has_value();
}

// What the changes queued for one package list come to, in order. The last word on a list wins: a removal after an
// addition leaves nothing, a removal then an addition stays a replacement, and of several updates the last stays.
std::vector<Notification> Reduce(HiiHandle handle, const std::vector<Notification>& changes)
{
    std::vector<Notification> result;
    const bool known = IsKnown(handle);
    for (const Notification& change : changes) {
        const HiiDatabaseNotifyType last = result.empty() ? HiiDatabaseNotifyType{} : result.back().type;
        switch (change.type) {
        case HiiDatabaseNotifyType::NewPack:
            if (last == HiiDatabaseNotifyType::NewPack)
                result.back() = change;
            else
                result.push_back(change);
            break;
        case HiiDatabaseNotifyType::RemovePack:
            while (!result.empty() && result.back().type != HiiDatabaseNotifyType::RemovePack)
                result.pop_back();
            if (result.empty() && known)
                result.push_back(change);
            break;
        case HiiDatabaseNotifyType::AddPack:
            if (last == HiiDatabaseNotifyType::NewPack || last == HiiDatabaseNotifyType::AddPack)
                result.back().package = change.package;
            else if (last == HiiDatabaseNotifyType::RemovePack || known)
                result.push_back(change);
            // An update of a list that was never loaded has nothing to update.
            break;
        default:
            break;
        }
    }
    return result;
}

void PruneHiiNotifications()
{
    auto& queue = State().queue;
    std::vector<HiiHandle> handles;
    for (const Notification& change : queue) {
        if (std::ranges::find(handles, change.handle) == handles.end())
            handles.push_back(change.handle);
    }
    std::vector<Notification> pruned;
    for (HiiHandle handle : handles) {
        std::vector<Notification> changes;
        for (const Notification& change : queue) {
            if (change.handle == handle)
                changes.push_back(change);
        }
        for (Notification& change : Reduce(handle, changes))
            pruned.push_back(std::move(change));
    }
    queue = std::move(pruned);
}

// A package list's forms were parsed anew: the variables that they brought take their stored values, their pages'
// defaults go into the default copies, and the screen builds the pages again.
void TakeIntoCache(HiiHandle handle, u32 firstNew)
{
    SetupVariableCache& cache = VariableCache();
    if (cache.Built()) {
        cache.AddVariables(firstNew);
        const SetupLists& lists = OwnSetupData().Current();
        for (u32 index = 1; index < lists.pages.size(); ++index) {
            if (lists.pages[index].package == handle)
                cache.ApplyPageControlDefaults(lists.Page(index), firstNew);
        }
    }
    if (SetupScreen* screen = CurrentSetupScreen())
        screen->PackageListChanged(handle);
}

bool IsRefusedFormSet(const IfrSource& package)
{
    const Bytes bytes = package.View();
    if (bytes.size() <= sizeof(EfiHiiPackageHeader))
        return true;
    const auto op = IfrOp::At(bytes.subspan(sizeof(EfiHiiPackageHeader)));
    return !op || !op->Is(IfrOpcode::FormSet) || !IsSetupFormSet(*op);
}

// The form package that a notification brings, else the handle's own from the database (with its list's size);
// none when there is none or it is not a form set of setup's.
std::shared_ptr<IfrSource> PackageToTake(HiiHandle handle, std::shared_ptr<IfrSource> package, usize& listSize)
{
    if (!package)
        package = GetFormPackage(handle, &listSize);
    if (!package || IsRefusedFormSet(*package))
        return nullptr;
    return package;
}

// Parses an entry's package, takes its new variables into the cache, and counts it among the dynamic pages when
// it parsed.
EFI_STATUS ParseEntry(LoadedForms& forms, HiiHandle handle, usize entry)
{
    const u32 firstNew = VariableCount();
    const EFI_STATUS parsed = forms.ParseAdded(entry);
    TakeIntoCache(handle, firstNew);
    forms.Packages()[entry].counted = Succeeded(parsed);
    forms.SetDynamicPages(forms.DynamicPages() + (Succeeded(parsed) ? 1 : 0));
    return parsed;
}

}  // namespace

EFI_STATUS EFIAPI QueueHiiPackageNotification(HiiPackageType, const Guid*, const EfiHiiPackageHeader*, HiiHandle handle,
                                              HiiDatabaseNotifyType notifyType)
{
    NotificationState& state = State();
    Notification change{handle, notifyType, nullptr};
    if (notifyType == HiiDatabaseNotifyType::NewPack || notifyType == HiiDatabaseNotifyType::AddPack)
        change.package = GetFormPackage(handle);
    state.queue.push_back(std::move(change));
    state.pending = true;
    if (DriverCalls().driverCallInProgress && !state.processing) {
        ScopedValue guard(state.processing, true);
        return ProcessHiiPackageNotifications();
    }
    return EFI_SUCCESS;
}

bool HiiNotificationsPending()
{
    return State().pending;
}

void DiscardHiiNotifications()
{
    NotificationState& state = State();
    state.queue.clear();
    state.pending = false;
    state.updating = nullptr;
}

EFI_STATUS ProcessHiiPackageNotifications()
{
    NotificationState& state = State();
    PruneHiiNotifications();
    if (state.queue.empty()) {
        state.pending = false;
        return EFI_NOT_FOUND;
    }
    // Applying a change may call drivers, which may queue more: those wait for the next run.
    std::vector<Notification> queue = std::move(state.queue);
    state.queue.clear();
    for (Notification& change : queue) {
        switch (change.type) {
        case HiiDatabaseNotifyType::NewPack:
            if (state.updating)
                FinishHiiUpdate();
            AddHiiPackageList(change.handle, std::move(change.package));
            break;
        case HiiDatabaseNotifyType::RemovePack:
            if (state.updating)
                FinishHiiUpdate();
            RemoveHiiPackageList(change.handle);
            if (Forms().Loaded()) {
                state.updating = change.handle;
                Forms().OpenLists().BeginUpdate(change.handle);
            }
            break;
        case HiiDatabaseNotifyType::AddPack:
            UpdateHiiPackageList(change.handle, std::move(change.package));
            // The update took the cache along: ending it only turns the placeholders that are left into pages.
            state.updating = nullptr;
            FinishHiiUpdate();
            break;
        default:
            break;
        }
    }
    state.pending = !state.queue.empty();
    // Outside a driver's call nothing else ends a removal that no new forms followed, and the screen would go on
    // showing the pages of a package list that is gone.
    if (state.updating && !DriverCalls().driverCallInProgress)
        FinishHiiUpdate();
    return EFI_SUCCESS;
}

EFI_STATUS AddHiiPackageList(HiiHandle handle, std::shared_ptr<IfrSource> package)
{
    LoadedForms& forms = Forms();
    if (!forms.Loaded())
        return EFI_SUCCESS;
    usize listSize = 0;
    package = PackageToTake(handle, std::move(package), listSize);
    if (!package)
        return EFI_SUCCESS;
    const usize entry = TRY(forms.AddEntry(handle, std::move(package), listSize));
    return ParseEntry(forms, handle, entry);
}

void RemoveHiiPackageList(HiiHandle handle)
{
    LoadedForms& forms = Forms();
    if (!forms.Loaded() || !handle)
        return;
    SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 1; index < lists.pages.size(); ++index) {
        SetupPageRecord& page = lists.pages[index];
        if (page.package != handle)
            continue;
        const SetupPage view = lists.Page(index);
        for (u32 control = 0; control < view.ControlCount(); ++control) {
            SetupControlRecord& record = view.Control(control);
            if (Has(record.flags, ControlFlags::Refreshed))
                QuestionRefreshEvents().Close(record);
            record.package = nullptr;
        }
        page.package = PlaceholderPage;
    }
    // Only a list that was counted leaves the count: our own form sets, driver health and forms that failed to
    // parse never entered it.
    bool counted = false;
    if (const auto entry = forms.EntryOf(handle)) {
        FormPackageEntry& emptied = forms.Packages()[*entry];
        counted = emptied.counted;
        emptied.package.reset();
        emptied.formSetClass = 0;
        emptied.subclass = 0;
        emptied.listSize = 0;
        emptied.parsed = false;
        emptied.counted = false;
    }
    if (counted && forms.DynamicPages() > 0)
        forms.SetDynamicPages(forms.DynamicPages() - 1);
}

EFI_STATUS UpdateHiiPackageList(HiiHandle handle, std::shared_ptr<IfrSource> package)
{
    LoadedForms& forms = Forms();
    if (!forms.Loaded())
        return EFI_SUCCESS;
    usize listSize = 0;
    package = PackageToTake(handle, std::move(package), listSize);
    if (!package)
        return EFI_SUCCESS;
    const auto entry = forms.EntryOf(handle);
    if (!entry)
        return AddHiiPackageList(handle, std::move(package));
    if (State().updating != handle) {
        // An update that no removal went before would leave the old pages beside the new ones.
        RemoveHiiPackageList(handle);
        State().updating = handle;
        forms.OpenLists().BeginUpdate(handle);
    }
    FormPackageEntry& updated = forms.Packages()[*entry];
    updated.package = std::move(package);
    if (listSize)
        updated.listSize = listSize;
    ScanClassSubclass(updated);
    updated.parsed = false;
    return ParseEntry(forms, handle, *entry);
}

EFI_STATUS FinishHiiUpdate()
{
    NotificationState& state = State();
    LoadedForms& forms = Forms();
    if (state.updating && forms.Loaded())
        TakeIntoCache(state.updating, VariableCount());
    state.updating = nullptr;
    if (!forms.Loaded())
        return EFI_UNSUPPORTED;
    forms.OpenLists().EndUpdate();
    SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 1; index < lists.pages.size(); ++index) {
        SetupPageRecord& page = lists.pages[index];
        if (page.package == PlaceholderPage)
            page.package = nullptr;
    }
    return EFI_SUCCESS;
}
