/*
 * Acts as the handle database of the boot services: handle records hold interface entries, and an
 * entry lists who has it open. Install and Uninstall change the entries, Open and Close change
 * those lists, and the Locate calls search them. Connect and Disconnect call the drivers'
 * bindings, which may call back into this database, so entry pointers are looked up again after
 * such a call. Uninstall, Reinstall and exclusive opens use Disconnect to make drivers let go
 * first. A handle that loses its last interface is marked as removed but keeps its record, so that
 * later use of it can be reported. Tables for callers come from the pool.
 */
#include "tests/firmware/ProtocolDatabase.h"

#include <algorithm>
#include <cstring>

#include "tests/firmware/CallerBuffer.h"
#include "tests/firmware/DevicePaths.h"
#include "tests/firmware/Misuse.h"
#include "uefi/DriverBinding.h"

namespace hosted {

namespace {

bool IsValidAttributes(OpenAttributes attributes)
{
    using enum OpenAttributes;
    // The value is compared whole, not bit by bit: ByDriver with Exclusive is the one accepted
    // combination, and GetProtocol with Exclusive, for example, is refused.
    return attributes == ByHandleProtocol || attributes == GetProtocol || attributes == TestProtocol ||
           attributes == ByChildController || attributes == ByDriver || attributes == (ByDriver | Exclusive) ||
           attributes == Exclusive;
}

}  // namespace

ProtocolDatabase::ProtocolDatabase(Events& events, PoolMemory& pool) : events_(events), pool_(pool)
{
    // The firmware's own handle is never removed, whatever is installed on it.
    handles_.push_back(std::make_unique<HandleRecord>());
    // HandleProtocol uses this handle as the agent of its opens, and RemoveEmpty spares it.
    firmwareHandle_ = HandleOf(*handles_.back());
    // Closing an event ends its registrations, so NotifyInstalled does not signal an event that is
    // gone, and the registration's key is no longer found. The observer holds this object's
    // address, so the database must stay in place while events can still be closed.
    events_.SetCloseObserver([this](EfiEvent event) {
        std::erase_if(registrations_, [event](const auto& registration) { return registration->event == event; });
    });
}

// Turns a caller's handle into its live record, or reports misuse and returns null. Clearing
// reportNull silences the report for a null handle alone; a removed or unknown handle is still
// reported.
ProtocolDatabase::HandleRecord* ProtocolDatabase::Lookup(EfiHandle handle, std::string_view service,
                                                         bool reportNull) const
{
    if (!handle) {
        if (reportNull)
            ReportMisuse(service, "is given a null handle");
        return nullptr;
    }
    // The handle is compared with those of the known records and not dereferenced, so any garbage
    // value can be looked up.
    for (const auto& record : handles_) {
        if (HandleOf(*record) != handle)
            continue;
        // Because the record is still there, a stale handle gets a message of its own instead of
        // passing for a random value.
        if (record->removed) {
            ReportMisuse(service, "is given a handle whose last protocol was removed");
            return nullptr;
        }
        return record.get();
    }
    ReportMisuse(service, "is given " + Hex(reinterpret_cast<u64>(handle)) + ", which is no handle");
    return nullptr;
}

bool ProtocolDatabase::IsHandle(EfiHandle handle) const
{
    // The silent form of Lookup, for places where a handle may rightly have gone, such as after
    // drivers have run.
    return std::ranges::any_of(
        handles_, [handle](const auto& record) { return !record->removed && HandleOf(*record) == handle; });
}

ProtocolDatabase::Entry* ProtocolDatabase::EntryOf(HandleRecord& record, const Guid& protocol)
{
    // Install refuses a second entry of the same protocol on a handle, so the first match is the
    // only one. The entries are allocated one by one: the pointer survives other entries coming
    // and going, but not the removal of its own.
    for (const auto& entry : record.entries) {
        if (entry->protocol == protocol)
            return entry.get();
    }
    return nullptr;
}

void* ProtocolDatabase::Find(EfiHandle handle, const Guid& protocol) const
{
    for (const auto& record : handles_) {
        if (!record->removed && HandleOf(*record) == handle) {
            const Entry* entry = EntryOf(*record, protocol);
            // Null means either that the protocol is not there or that it was installed with a
            // null interface. HandlesWith tells the two apart, as it lists the second kind.
            return entry ? entry->interface : nullptr;
        }
    }
    return nullptr;
}

std::vector<EfiHandle> ProtocolDatabase::HandlesWith(const Guid& protocol) const
{
    // The result is a copy in the order the handles were created, so a caller may change the
    // database while walking it.
    std::vector<EfiHandle> found;
    for (const auto& record : handles_) {
        if (!record->removed && EntryOf(*record, protocol))
            found.push_back(HandleOf(*record));
    }
    return found;
}

void ProtocolDatabase::NotifyInstalled(EfiHandle handle, const Guid& protocol)
{
    // The events are collected first because a signal may run code that registers or closes
    // events, and that would change registrations_ under the loop. The handle is queued before any
    // signal, so the notified code can already fetch it.
    std::vector<EfiEvent> toSignal;
    for (const auto& registration : registrations_) {
        if (registration->protocol == protocol) {
            registration->fresh.push_back(handle);
            toSignal.push_back(registration->event);
        }
    }
    for (EfiEvent event : toSignal)
        events_.Signal(event);
}

void ProtocolDatabase::RemoveEmpty(HandleRecord& record)
{
    if (record.entries.empty() && HandleOf(record) != firmwareHandle_) {
        record.removed = true;
        // A queued handle that no longer exists must not be handed out by a later search for the
        // registration.
        for (const auto& registration : registrations_)
            std::erase(registration->fresh, HandleOf(record));
    }
}

bool ProtocolDatabase::IsDevicePathTaken(const void* path) const
{
    if (!path)
        return false;
    const auto* wanted = static_cast<const EfiDevicePath*>(path);
    // The sizes leave out the end node and are compared before the bytes, so memcmp stays within
    // both paths, and a path that is merely the beginning of a longer one does not count as taken.
    const usize size = PathSizeWithoutEnd(wanted);
    for (const auto& record : handles_) {
        if (record->removed)
            continue;
        const Entry* entry = EntryOf(*record, EfiDevicePath::Id);
        if (!entry || !entry->interface)
            continue;
        const auto* existing = static_cast<const EfiDevicePath*>(entry->interface);
        if (PathSizeWithoutEnd(existing) == size && std::memcmp(existing, wanted, size) == 0)
            return true;
    }
    return false;
}

// Asks the drivers that hold the protocol to stop, one after the other. False means the entry
// itself vanished meanwhile. True means that no driver is left to ask, not that all agreed: one
// that refused still has its open record, so the callers look at the list again.
bool ProtocolDatabase::ReleaseDrivers(HandleRecord& record, const Guid& protocol, EfiHandle handle)
{
    std::vector<EfiHandle> asked;
    for (;;) {
        // Looked up anew in each round, since the Stop called by Disconnect may close opens or
        // uninstall the protocol.
        Entry* entry = EntryOf(record, protocol);
        if (!entry)
            return false;
        const auto holder = std::ranges::find_if(entry->opens, [&](const OpenRecord& open) {
            return Has(open.attributes, OpenAttributes::ByDriver) &&
                   std::ranges::find(asked, open.agent) == asked.end();
        });
        if (holder == entry->opens.end())
            return true;
        // Without this list, a driver that refuses to stop would be found and asked again forever.
        asked.push_back(holder->agent);
        Disconnect(handle, holder->agent, nullptr);
    }
}

EFI_STATUS ProtocolDatabase::Install(EfiHandle* handle, const Guid* protocol, InterfaceType type, void* interface)
{
    if (!events_.CheckTpl("InstallProtocolInterface", Tpl::Notify))
        return EFI_UNSUPPORTED;
    if (!handle || !protocol || type != InterfaceType::Native)
        return EFI_INVALID_PARAMETER;
    // Refused before a handle is made, so a null handle of the caller's stays null and nothing
    // needs undoing.
    if (std::ranges::find(withheld_, *protocol) != withheld_.end())
        return EFI_OUT_OF_RESOURCES;
    HandleRecord* record = nullptr;
    // A given handle gains one more protocol, which it must not have yet. A null one asks for a
    // new handle, which is written back to the caller.
    if (*handle) {
        record = Lookup(*handle, "InstallProtocolInterface");
        if (!record)
            return EFI_INVALID_PARAMETER;
        if (EntryOf(*record, *protocol))
            return EFI_INVALID_PARAMETER;
    } else {
        handles_.push_back(std::make_unique<HandleRecord>());
        record = handles_.back().get();
        *handle = HandleOf(*record);
    }
    // The entry is in place before the notification, so code that runs on the signal can already
    // open it. The serial is what InstalledSince compares with its mark.
    record->entries.push_back(std::make_unique<Entry>(Entry{*protocol, interface, ++serial_, {}}));
    NotifyInstalled(*handle, *protocol);
    return EFI_SUCCESS;
}

EFI_STATUS ProtocolDatabase::Uninstall(EfiHandle handle, const Guid* protocol, void* interface)
{
    if (!events_.CheckTpl("UninstallProtocolInterface", Tpl::Notify))
        return EFI_UNSUPPORTED;
    if (!protocol)
        return EFI_INVALID_PARAMETER;
    HandleRecord* record = Lookup(handle, "UninstallProtocolInterface");
    if (!record)
        return EFI_INVALID_PARAMETER;
    Entry* entry = EntryOf(*record, *protocol);
    // The interface must be the very pointer that was installed; the right protocol with another
    // pointer counts as not found.
    if (!entry || entry->interface != interface)
        return EFI_NOT_FOUND;

    // The drivers that hold the interface are asked to let go of it first, each once.
    if (!ReleaseDrivers(*record, *protocol, handle))
        return EFI_NOT_FOUND;
    // The drivers have run since the first lookup. ReleaseDrivers returned true, so the entry was
    // still there at its last check.
    entry = EntryOf(*record, *protocol);
    // Opens of these kinds do not hold an interface in place, so they are dropped. What remains,
    // such as a child controller or a driver that refused, blocks the removal.
    std::erase_if(entry->opens, [](const OpenRecord& open) {
        return Has(open.attributes,
                   OpenAttributes::ByHandleProtocol | OpenAttributes::GetProtocol | OpenAttributes::TestProtocol);
    });
    if (!entry->opens.empty()) {
        // The interface stays after all, so drivers that have let go of it get the chance to start
        // again.
        Connect(handle, nullptr, nullptr, true);
        return EFI_ACCESS_DENIED;
    }
    // Destroys the entry, so the pointer must not be used afterwards. RemoveEmpty has to come
    // after it, since it judges by whether any entries are left.
    std::erase_if(record->entries, [entry](const auto& candidate) { return candidate.get() == entry; });
    RemoveEmpty(*record);
    return EFI_SUCCESS;
}

EFI_STATUS ProtocolDatabase::Reinstall(EfiHandle handle, const Guid* protocol, void* oldInterface, void* newInterface)
{
    if (!events_.CheckTpl("ReinstallProtocolInterface", Tpl::Notify))
        return EFI_UNSUPPORTED;
    if (!protocol)
        return EFI_INVALID_PARAMETER;
    HandleRecord* record = Lookup(handle, "ReinstallProtocolInterface");
    if (!record)
        return EFI_INVALID_PARAMETER;
    Entry* entry = EntryOf(*record, *protocol);
    if (!entry || entry->interface != oldInterface)
        return EFI_NOT_FOUND;
    // Drivers stop using the old interface and are started again on the new one.
    for (const OpenRecord& open : std::vector(entry->opens)) {
        // The loop walks a copy because a driver that stops normally closes the protocol, which
        // erases from the entry's own list.
        if (Has(open.attributes, OpenAttributes::ByDriver))
            Disconnect(handle, open.agent, nullptr);
    }
    // A driver's Stop may even have uninstalled the protocol, and then there is nothing left to
    // replace.
    entry = EntryOf(*record, *protocol);
    if (!entry)
        return EFI_NOT_FOUND;
    // A driver that did not let go would keep using the old interface, so the swap is refused and
    // the old pointer stays.
    if (std::ranges::any_of(entry->opens,
                            [](const OpenRecord& open) { return Has(open.attributes, OpenAttributes::ByDriver); }))
        return EFI_ACCESS_DENIED;
    // Only the pointer changes. The entry keeps its serial, so InstalledSince does not take it for
    // a new one, and the opens that are left stay recorded.
    entry->interface = newInterface;
    // Registrations treat this as a new installation, so the same handle can stand in a queue
    // twice. They are notified before any driver is started on the new interface.
    NotifyInstalled(handle, *protocol);
    Connect(handle, nullptr, nullptr, true);
    return EFI_SUCCESS;
}

EFI_STATUS ProtocolDatabase::HandleProtocol(EfiHandle handle, const Guid* protocol, void** interface)
{
    // The open is recorded in the firmware's name, so repeated calls for one interface raise the
    // count of a single record.
    return Open(handle, protocol, interface, firmwareHandle_, nullptr, OpenAttributes::ByHandleProtocol);
}

// Checks the arguments and handles first, then compares the request with the opens already
// recorded, and adds a record last. A refused request therefore leaves no record of its own,
// though an exclusive one may have stopped drivers by then.
EFI_STATUS ProtocolDatabase::Open(EfiHandle handle, const Guid* protocol, void** interface, EfiHandle agent,
                                  EfiHandle controller, OpenAttributes attributes)
{
    if (!events_.CheckTpl("OpenProtocol", Tpl::Notify))
        return EFI_UNSUPPORTED;
    if (!protocol || (!interface && attributes != OpenAttributes::TestProtocol) || !IsValidAttributes(attributes))
        return EFI_INVALID_PARAMETER;
    // Cleared early, so a refusal further down leaves null and not an old pointer. A test open
    // leaves the caller's variable alone.
    if (interface && attributes != OpenAttributes::TestProtocol)
        *interface = nullptr;
    HandleRecord* record = Lookup(handle, "OpenProtocol");
    if (!record)
        return EFI_INVALID_PARAMETER;

    using enum OpenAttributes;
    // Opens by a child, by a driver or exclusively need a live agent, because the record names who
    // must let go. For the other kinds the agent is stored unchecked.
    const bool needsAgent = attributes != TestProtocol && attributes != GetProtocol && attributes != ByHandleProtocol;
    const bool needsController = attributes == ByChildController || Has(attributes, ByDriver);
    if ((needsAgent && !Lookup(agent, "OpenProtocol")) || (needsController && !Lookup(controller, "OpenProtocol")))
        return EFI_INVALID_PARAMETER;
    // A controller cannot be its own child; such a record would also send a recursive Connect back
    // to the same handle without end.
    if (attributes == ByChildController && handle == controller)
        return EFI_INVALID_PARAMETER;

    // Looked up after the handles are checked, so a bad agent is reported even when the protocol
    // is missing.
    Entry* entry = EntryOf(*record, *protocol);
    if (!entry)
        return EFI_UNSUPPORTED;

    // One pass over the opens finds an exact repeat of this request and gathers what the rules
    // below need to know: whether any driver or any exclusive opener is present.
    bool exclusive = false;
    bool byDriver = false;
    for (OpenRecord& open : entry->opens) {
        const bool exact = open.agent == agent && open.controller == controller && open.attributes == attributes;
        if (Has(open.attributes, ByDriver)) {
            byDriver = true;
            // The same driver opening the same controller again is told so, and still gets the
            // interface.
            if (exact) {
                if (interface)
                    *interface = entry->interface;
                return EFI_ALREADY_STARTED;
            }
        }
        if (Has(open.attributes, Exclusive))
            exclusive = true;
        else if (exact && attributes != TestProtocol) {
            // A repeat adds to the count instead of adding a record: two equal GetProtocol opens
            // give one record with a count of 2. Exclusive records do not reach this branch.
            ++open.count;
            *interface = entry->interface;
            return EFI_SUCCESS;
        }
    }

    // A plain driver open tolerates neither another driver nor an exclusive opener. The get,
    // handle, test and child kinds are not stopped by either.
    if (attributes == ByDriver && (exclusive || byDriver))
        return EFI_ACCESS_DENIED;
    if (attributes == (ByDriver | Exclusive) || attributes == Exclusive) {
        // An exclusive opener is not asked to leave; only drivers without exclusive access are.
        if (exclusive)
            return EFI_ACCESS_DENIED;
        // An exclusive opener takes the interface from the drivers that use it, if they let it go.
        if (byDriver) {
            if (!ReleaseDrivers(*record, *protocol, handle))
                return EFI_UNSUPPORTED;
            // Drivers have run, so the old entry pointer may be stale. One that refused to stop is
            // still in the list, and then the exclusive open is denied.
            entry = EntryOf(*record, *protocol);
            if (std::ranges::any_of(entry->opens,
                                    [](const OpenRecord& open) { return Has(open.attributes, ByDriver); }))
                return EFI_ACCESS_DENIED;
        }
    }

    if (attributes != TestProtocol) {
        // The first open of its kind starts with a count of 1. Test opens leave no record.
        entry->opens.push_back({agent, controller, attributes, 1});
        *interface = entry->interface;
    }
    return EFI_SUCCESS;
}

EFI_STATUS ProtocolDatabase::Close(EfiHandle handle, const Guid* protocol, EfiHandle agent, EfiHandle controller)
{
    if (!events_.CheckTpl("CloseProtocol", Tpl::Notify))
        return EFI_UNSUPPORTED;
    if (!protocol)
        return EFI_INVALID_PARAMETER;
    HandleRecord* record = Lookup(handle, "CloseProtocol");
    if (!record || !Lookup(agent, "CloseProtocol") || (controller && !Lookup(controller, "CloseProtocol")))
        return EFI_INVALID_PARAMETER;
    Entry* entry = EntryOf(*record, *protocol);
    if (!entry)
        return EFI_NOT_FOUND;
    // Drops the whole record whatever its attributes and count, so one Close undoes several equal
    // opens. A null controller matches only opens that were made with a null controller, not any
    // controller.
    const auto removed = std::erase_if(
        entry->opens, [&](const OpenRecord& open) { return open.agent == agent && open.controller == controller; });
    return removed ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS ProtocolDatabase::OpenInformation(EfiHandle handle, const Guid* protocol,
                                             EfiOpenProtocolInformation** entries, usize* count)
{
    if (!events_.CheckTpl("OpenProtocolInformation", Tpl::Notify))
        return EFI_UNSUPPORTED;
    if (!protocol || !entries || !count)
        return EFI_INVALID_PARAMETER;
    HandleRecord* record = Lookup(handle, "OpenProtocolInformation");
    if (!record)
        return EFI_INVALID_PARAMETER;
    const Entry* entry = EntryOf(*record, *protocol);
    if (!entry)
        return EFI_NOT_FOUND;
    // Room for at least one element, so that a protocol nobody has open still gives the caller a
    // block to free, with a count of 0.
    auto* table = static_cast<EfiOpenProtocolInformation*>(
        pool_.Allocate(std::max<usize>(entry->opens.size(), 1) * sizeof(EfiOpenProtocolInformation)));
    if (!table)
        return EFI_OUT_OF_RESOURCES;
    // The records are copied, so the table does not follow later opens and closes.
    for (usize i = 0; i < entry->opens.size(); ++i) {
        const OpenRecord& open = entry->opens[i];
        table[i] = {open.agent, open.controller, open.attributes, open.count};
    }
    *entries = table;
    *count = entry->opens.size();
    return EFI_SUCCESS;
}

EFI_STATUS ProtocolDatabase::ProtocolsPerHandle(EfiHandle handle, Guid*** protocols, usize* count)
{
    if (!events_.CheckTpl("ProtocolsPerHandle", Tpl::Notify))
        return EFI_UNSUPPORTED;
    if (!protocols || !count)
        return EFI_INVALID_PARAMETER;
    HandleRecord* record = Lookup(handle, "ProtocolsPerHandle");
    if (!record)
        return EFI_INVALID_PARAMETER;
    // As in OpenInformation, an empty list still gets a block. This can happen for the firmware's
    // own handle, which may have no protocols.
    auto* table = static_cast<Guid**>(pool_.Allocate(std::max<usize>(record->entries.size(), 1) * sizeof(Guid*)));
    if (!table)
        return EFI_OUT_OF_RESOURCES;
    // The table points at the identifiers inside the entries, so each pointer is good only until
    // its protocol is uninstalled.
    for (usize i = 0; i < record->entries.size(); ++i)
        table[i] = &record->entries[i]->protocol;
    *protocols = table;
    *count = record->entries.size();
    return EFI_SUCCESS;
}

EFI_STATUS ProtocolDatabase::RegisterNotify(const Guid* protocol, EfiEvent event, void** registration)
{
    if (!events_.CheckTpl("RegisterProtocolNotify", Tpl::Notify))
        return EFI_UNSUPPORTED;
    if (!protocol || !registration || !events_.IsLive(event, "RegisterProtocolNotify"))
        return EFI_INVALID_PARAMETER;
    // The key given to the caller is the registration's own address, which stays fixed while the
    // list grows, since each one is allocated separately. The queue starts empty: handles that
    // already have the protocol are not reported.
    registrations_.push_back(std::make_unique<Registration>(Registration{*protocol, event, {}}));
    *registration = registrations_.back().get();
    return EFI_SUCCESS;
}

// Does the searching for LocateHandle and LocateHandleBuffer, which have checked that a protocol
// is given where one is needed. A search by registration takes the handle out of the queue, so the
// same call can give another result next time.
std::vector<EfiHandle> ProtocolDatabase::Search(SearchType type, const Guid* protocol, void* key)
{
    std::vector<EfiHandle> found;
    switch (type) {
    case SearchType::AllHandles:
        for (const auto& record : handles_) {
            // The firmware's handle exists even without protocols, and is left out until it has
            // one.
            if (!record->removed && !record->entries.empty())
                found.push_back(HandleOf(*record));
        }
        break;
    case SearchType::ByProtocol:
        found = HandlesWith(*protocol);
        break;
    case SearchType::ByRegisterNotify:
        for (const auto& registration : registrations_) {
            // The key is compared and not dereferenced, so an unknown one simply finds nothing.
            if (registration.get() == key && !registration->fresh.empty()) {
                // One new handle for each call, as the standard has it.
                found.push_back(registration->fresh.front());
                registration->fresh.pop_front();
            }
        }
        break;
    }
    return found;
}

EFI_STATUS ProtocolDatabase::LocateHandle(SearchType type, const Guid* protocol, void* key, usize* size,
                                          EfiHandle* handles)
{
    if (!events_.CheckTpl("LocateHandle", Tpl::Notify))
        return EFI_UNSUPPORTED;
    // A search type above ByProtocol is none that Search handles, so it is refused here.
    if (!size || (type == SearchType::ByProtocol && !protocol) || (type == SearchType::ByRegisterNotify && !key) ||
        type > SearchType::ByProtocol)
        return EFI_INVALID_PARAMETER;
    // A key that matches no registration is a bad argument, while a known one with an empty queue
    // gives not found below.
    if (type == SearchType::ByRegisterNotify &&
        std::ranges::none_of(registrations_, [key](const auto& registration) { return registration.get() == key; }))
        return EFI_INVALID_PARAMETER;
    if (type == SearchType::ByRegisterNotify) {
        // Taking the handle only when it fits keeps it for the caller's second try.
        for (const auto& registration : registrations_) {
            if (registration.get() != key)
                continue;
            if (registration->fresh.empty())
                return EFI_NOT_FOUND;
            // With handles of 8 bytes, a size of 4 comes back as 8 and the queue is untouched.
            // Search below would already have taken the handle out.
            if (*size < sizeof(EfiHandle)) {
                *size = sizeof(EfiHandle);
                return EFI_BUFFER_TOO_SMALL;
            }
        }
    }
    const std::vector<EfiHandle> found = Search(type, protocol, key);
    if (found.empty())
        return EFI_NOT_FOUND;
    return CopyToCallerBuffer(found, size, handles);
}

EFI_STATUS ProtocolDatabase::LocateHandleBuffer(SearchType type, const Guid* protocol, void* key, usize* count,
                                                EfiHandle** handles)
{
    if (!events_.CheckTpl("LocateHandleBuffer", Tpl::Notify))
        return EFI_UNSUPPORTED;
    if (!count || !handles || (type == SearchType::ByProtocol && !protocol) ||
        (type == SearchType::ByRegisterNotify && !key) || type > SearchType::ByProtocol)
        return EFI_INVALID_PARAMETER;
    *count = 0;
    *handles = nullptr;
    const std::vector<EfiHandle> found = Search(type, protocol, key);
    if (found.empty())
        return EFI_NOT_FOUND;
    // The list is not empty here, so the block has room for at least one handle. It belongs to the
    // caller, who returns it with FreePool.
    auto* buffer = static_cast<EfiHandle*>(pool_.Allocate(found.size() * sizeof(EfiHandle)));
    if (!buffer)
        return EFI_OUT_OF_RESOURCES;
    std::ranges::copy(found, buffer);
    *handles = buffer;
    *count = found.size();
    return EFI_SUCCESS;
}

EFI_STATUS ProtocolDatabase::LocateProtocol(const Guid* protocol, void* registration, void** interface)
{
    if (!events_.CheckTpl("LocateProtocol", Tpl::Notify))
        return EFI_UNSUPPORTED;
    if (!protocol || !interface)
        return EFI_INVALID_PARAMETER;
    *interface = nullptr;
    // With a registration, the answer comes from its queue of new handles, and handles that
    // already had the protocol when it was made are not considered.
    if (registration) {
        for (const auto& candidate : registrations_) {
            if (candidate.get() != registration)
                continue;
            while (!candidate->fresh.empty()) {
                const EfiHandle handle = candidate->fresh.front();
                // The handle leaves the queue whether it is usable or not, so one that has lost
                // the protocol since is skipped for good, and the loop goes on to the next.
                candidate->fresh.pop_front();
                if (IsHandle(handle) && Find(handle, *protocol) != nullptr) {
                    *interface = Find(handle, *protocol);
                    return EFI_SUCCESS;
                }
            }
            return EFI_NOT_FOUND;
        }
        return EFI_NOT_FOUND;
    }
    // Without a registration, the handle created first wins. A null interface still counts as
    // found here, since the entry itself is what is tested.
    for (const auto& record : handles_) {
        if (record->removed)
            continue;
        if (const Entry* entry = EntryOf(*record, *protocol)) {
            *interface = entry->interface;
            return EFI_SUCCESS;
        }
    }
    return EFI_NOT_FOUND;
}

// Finds the handle whose device path is the longest beginning of the given path, and moves the
// path on to what is left. With nodes of 12, 6 and 8 bytes, a handle whose path is the first two
// nodes matches 18 bytes, and the path then points at the 8-byte node. After a full match it
// points at the end node.
EFI_STATUS ProtocolDatabase::LocateDevicePath(const Guid* protocol, const EfiDevicePath** path, EfiHandle* device)
{
    if (!events_.CheckTpl("LocateDevicePath", Tpl::Notify))
        return EFI_UNSUPPORTED;
    if (!protocol || !path || !*path)
        return EFI_INVALID_PARAMETER;
    const auto* source = reinterpret_cast<const u8*>(*path);
    // The path is compared up to the end of its first instance.
    usize sourceSize = 0;
    for (const EfiDevicePath* node = *path; !IsEndOfInstance(node); node = NextNode(node))
        sourceSize += NodeLength(node);

    EfiHandle best = nullptr;
    usize bestSize = 0;
    // Kept apart from bestSize, because a path with nothing before its end matches with 0 bytes
    // and is still a match.
    bool found = false;
    for (const EfiHandle handle : HandlesWith(*protocol)) {
        const auto* candidate = static_cast<const EfiDevicePath*>(Find(handle, EfiDevicePath::Id));
        if (!candidate)
            continue;
        usize size = 0;
        for (const EfiDevicePath* node = candidate; !IsEndOfInstance(node); node = NextNode(node))
            size += NodeLength(node);
        // A match ends on a node boundary of the source path.
        bool boundary = false;
        // For nodes of 12, 6 and 8 bytes the boundaries are 0, 12, 18 and 26. A candidate of 15
        // bytes would end inside a node and is passed over.
        for (usize at = 0; at <= sourceSize;) {
            if (at == size) {
                boundary = true;
                break;
            }
            if (at == sourceSize)
                break;
            at += NodeLength(reinterpret_cast<const EfiDevicePath*>(source + at));
        }
        // The size test keeps memcmp inside the source path. Of two equally long matches, the
        // handle created first stays.
        if (boundary && size <= sourceSize && std::memcmp(candidate, source, size) == 0 &&
            (!found || size > bestSize)) {
            best = handle;
            bestSize = size;
            found = true;
        }
    }
    if (!found)
        return EFI_NOT_FOUND;
    // Checked only once there is a match, so a null device with no match gives not found. The path
    // has not been moved yet.
    if (!device)
        return EFI_INVALID_PARAMETER;
    *device = best;
    *path = reinterpret_cast<const EfiDevicePath*>(source + bestSize);
    return EFI_SUCCESS;
}

EFI_STATUS ProtocolDatabase::InstallMultiple(EfiHandle* handle,
                                             const std::vector<std::pair<const Guid*, void*>>& interfaces)
{
    if (!handle)
        return EFI_INVALID_PARAMETER;
    // Install writes a new handle into the caller's variable, so the value on entry is kept for
    // the way back.
    const EfiHandle given = *handle;
    EFI_STATUS status = EFI_SUCCESS;
    usize installed = 0;
    for (const auto& [protocol, interface] : interfaces) {
        // A device path that another handle has already means the device is there already.
        if (*protocol == EfiDevicePath::Id && IsDevicePathTaken(interface)) {
            // Stops before the path is installed, so it is not counted and the rollback below
            // leaves it out.
            status = EFI_ALREADY_STARTED;
            break;
        }
        status = Install(handle, protocol, InterfaceType::Native, interface);
        if (Failed(status))
            break;
        ++installed;
    }
    if (Failed(status)) {
        // Undoes the installs in reverse, the latest first. If the handle was made by this call,
        // removing its first protocol last removes the handle too, and the caller gets the null
        // back.
        for (usize i = installed; i-- > 0;)
            Uninstall(*handle, interfaces[i].first, interfaces[i].second);
        *handle = given;
    }
    return status;
}

EFI_STATUS ProtocolDatabase::UninstallMultiple(EfiHandle handle,
                                               const std::vector<std::pair<const Guid*, void*>>& interfaces)
{
    // Goes through the list in order and stops at the first refusal, so this counts how many from
    // the start of the list are gone. An empty list succeeds at once.
    usize removed = 0;
    for (const auto& [protocol, interface] : interfaces) {
        if (Failed(Uninstall(handle, protocol, interface)))
            break;
        ++removed;
    }
    if (removed == interfaces.size())
        return EFI_SUCCESS;
    // All or nothing: what was removed comes back.
    for (usize i = removed; i-- > 0;) {
        EfiHandle target = handle;
        if (!IsHandle(target))
            target = nullptr;
        Install(&target, interfaces[i].first, InterfaceType::Native, interfaces[i].second);
    }
    return EFI_INVALID_PARAMETER;
}

// Offers the controller to the drivers until a full pass starts none, then, if asked, does the
// same for its children. Driver code runs throughout and may change the database, so handles are
// gathered into local lists before they are walked.
EFI_STATUS ProtocolDatabase::Connect(EfiHandle controller, EfiHandle* drivers, const EfiDevicePath* remaining,
                                     bool recursive)
{
    if (!events_.CheckTpl("ConnectController", Tpl::Callback))
        return EFI_UNSUPPORTED;
    if (!Lookup(controller, "ConnectController"))
        return EFI_INVALID_PARAMETER;

    // The drivers that the caller names come first, then every other one, the highest version first.
    std::vector<EfiDriverBindingProtocol*> bindings;
    // The list of drivers ends with a null handle. A handle without a driver binding is skipped
    // without an error.
    for (EfiHandle* driver = drivers; driver && *driver; ++driver) {
        if (auto* binding = static_cast<EfiDriverBindingProtocol*>(Find(*driver, EfiDriverBindingProtocol::Id)))
            bindings.push_back(binding);
    }
    const usize named = bindings.size();
    std::vector<EfiDriverBindingProtocol*> others;
    for (const EfiHandle handle : HandlesWith(EfiDriverBindingProtocol::Id)) {
        auto* binding = static_cast<EfiDriverBindingProtocol*>(Find(handle, EfiDriverBindingProtocol::Id));
        // A driver that the caller named keeps its place at the front and is not listed a second
        // time.
        if (binding && std::ranges::find(bindings, binding) == bindings.end())
            others.push_back(binding);
    }
    std::ranges::sort(others, [](const auto* a, const auto* b) { return a->version > b->version; });
    // Goes in right behind the named ones: one named driver of version 1 and others of versions 16
    // and 32 give the order 1, 32, 16.
    bindings.insert(bindings.begin() + static_cast<std::ptrdiff_t>(named), others.begin(), others.end());

    bool started = false;
    // A driver gets one Start in this call, whether it works or not. This also ends the outer
    // loop, since each new pass needs a start by a driver that is not yet in the list.
    std::vector<EfiDriverBindingProtocol*> tried;
    for (bool again = true; again;) {
        again = false;
        for (EfiDriverBindingProtocol* binding : bindings) {
            if (std::ranges::find(tried, binding) != tried.end())
                continue;
            // A driver that does not support the controller is not marked as tried, so it is asked
            // again once another driver has started and perhaps installed what it needs.
            if (binding->Supported(binding, controller, remaining) != EFI_SUCCESS)
                continue;
            tried.push_back(binding);
            if (Succeeded(binding->Start(binding, controller, remaining))) {
                started = true;
                // What one driver produced may let another start: look again from the first.
                again = true;
                break;
            }
        }
    }

    // The children are those that drivers recorded with a ByChildController open, including any
    // produced just now. One that appears under several protocols is connected once.
    if (recursive) {
        std::vector<EfiHandle> children;
        if (HandleRecord* record = Lookup(controller, "ConnectController", false)) {
            for (const auto& entry : record->entries) {
                for (const OpenRecord& open : entry->opens) {
                    if (open.attributes == OpenAttributes::ByChildController &&
                        std::ranges::find(children, open.controller) == children.end())
                        children.push_back(open.controller);
                }
            }
        }
        for (const EfiHandle child : children) {
            // Connecting one child can remove another, and connecting a handle that is gone would
            // be reported as misuse.
            if (IsHandle(child))
                Connect(child, nullptr, nullptr, true);
        }
    }
    // Tells whether a driver started on this controller in this call. What happened to the
    // children does not change it.
    return started ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS ProtocolDatabase::Disconnect(EfiHandle controller, EfiHandle driver, EfiHandle child)
{
    if (!events_.CheckTpl("DisconnectController", Tpl::Callback))
        return EFI_UNSUPPORTED;
    HandleRecord* record = Lookup(controller, "DisconnectController");
    if (!record || (driver && !Lookup(driver, "DisconnectController")) ||
        (child && !Lookup(child, "DisconnectController")))
        return EFI_INVALID_PARAMETER;

    // The agents are copied out first, as each Stop below is expected to close opens and so
    // shorten the lists being read. An agent that holds several protocols is asked once.
    std::vector<EfiHandle> agents;
    for (const auto& entry : record->entries) {
        for (const OpenRecord& open : entry->opens) {
            if (Has(open.attributes, OpenAttributes::ByDriver) && (!driver || open.agent == driver) &&
                std::ranges::find(agents, open.agent) == agents.end())
                agents.push_back(open.agent);
        }
    }
    EFI_STATUS status = EFI_SUCCESS;
    for (const EfiHandle agent : agents) {
        auto* binding = static_cast<EfiDriverBindingProtocol*>(Find(agent, EfiDriverBindingProtocol::Id));
        // An agent without a driver binding cannot be stopped. The error is remembered and the
        // other agents still get their turn.
        if (!binding) {
            status = EFI_INVALID_PARAMETER;
            continue;
        }
        // Collected anew for each agent, because stopping the one before may have changed the
        // opens.
        std::vector<EfiHandle> children;
        for (const auto& entry : record->entries) {
            for (const OpenRecord& open : entry->opens) {
                if (open.attributes == OpenAttributes::ByChildController && open.agent == agent &&
                    std::ranges::find(children, open.controller) == children.end())
                    children.push_back(open.controller);
            }
        }
        // The count before narrowing to one child. With three children and one named, 1 differs
        // from 3 and the controller keeps running; if the named one is the only child, 1 equals 1
        // and the controller is stopped as well.
        const usize all = children.size();
        if (child) {
            const bool managed = std::ranges::find(children, child) != children.end();
            children.assign(managed ? 1 : 0, child);
        }
        // The children go first, in one call. If that fails, the controller is not stopped for
        // this agent, since its children may still depend on it.
        if (!children.empty() && Failed(binding->Stop(binding, controller, children.size(), children.data()))) {
            status = EFI_DEVICE_ERROR;
            continue;
        }
        // The controller itself is stopped once it has no children left.
        if ((!child || children.size() == all) && Failed(binding->Stop(binding, controller, 0, nullptr)))
            status = EFI_DEVICE_ERROR;
    }
    // A failure of any agent shows here, the latest one if there were several. With no driver on
    // the controller the result is success.
    return status;
}

std::vector<ProtocolDatabase::Installed> ProtocolDatabase::InstalledSince(usize mark) const
{
    std::vector<Installed> installed;
    for (const auto& record : handles_) {
        if (record->removed)
            continue;
        for (const auto& entry : record->entries) {
            // Serials grow with each installation, so an entry above the mark was installed after
            // it. A protocol installed and removed again in between does not appear.
            if (entry->serial > mark)
                installed.push_back({HandleOf(*record), entry->protocol});
        }
    }
    return installed;
}

}  // namespace hosted
