/*
 * Implements the HII Database and String protocols over one in-memory store of package lists. The
 * EFIAPI functions at the top only forward to the HiiDatabase of the current Boot, where the
 * arguments are checked and the work is done. A list comes in as bytes, is split by ParsePackages,
 * and has its string packages decoded, so that strings can be added or changed one at a time;
 * Export encodes them again. A handle is the address of its PackageList, and Find turns it back
 * into one for the services. Adding, removing, updating and exporting lists pass each affected
 * package to Notify, and its place before or after the change decides what a callback sees.
 */
#include "tests/firmware/HiiDatabase.h"

#include <algorithm>
#include <cstring>

#include "tests/firmware/Boot.h"
#include "tests/firmware/CallerBuffer.h"
#include "tests/firmware/DevicePaths.h"
#include "tests/firmware/Misuse.h"
#include "tests/firmware/ProtocolDatabase.h"

namespace hosted {

namespace {

// Looked up again at each call, since the protocol pointer that callers pass is not used: a call
// works on the database of the Boot that is current, whichever protocol instance it came through.
HiiDatabase& Database()
{
    return Boot::Current().hii;
}

EFI_STATUS EFIAPI NewPackageList(const EfiHiiDatabaseProtocol*, const EfiHiiPackageListHeader* list, EfiHandle driver,
                                 HiiHandle* handle)
{
    return Database().NewPackageList(list, driver, handle);
}

EFI_STATUS EFIAPI RemovePackageList(const EfiHiiDatabaseProtocol*, HiiHandle handle)
{
    return Database().RemovePackageList(handle);
}

EFI_STATUS EFIAPI UpdatePackageList(const EfiHiiDatabaseProtocol*, HiiHandle handle,
                                    const EfiHiiPackageListHeader* list)
{
    return Database().UpdatePackageList(handle, list);
}

EFI_STATUS EFIAPI ListPackageLists(const EfiHiiDatabaseProtocol*, HiiPackageType type, const Guid* guid, usize* size,
                                   HiiHandle* handles)
{
    return Database().ListPackageLists(type, guid, size, handles);
}

// A null handle is passed on as it is; the service takes it to mean every live list.
EFI_STATUS EFIAPI ExportPackageLists(const EfiHiiDatabaseProtocol*, HiiHandle handle, usize* size,
                                     EfiHiiPackageListHeader* buffer)
{
    return Database().ExportPackageLists(handle, size, buffer);
}

EFI_STATUS EFIAPI RegisterPackageNotify(const EfiHiiDatabaseProtocol*, HiiPackageType type, const Guid* guid,
                                        EfiHiiDatabaseNotify notify, HiiDatabaseNotifyType notifyType,
                                        EfiHandle* notifyHandle)
{
    return Database().RegisterPackageNotify(type, guid, notify, notifyType, notifyHandle);
}

EFI_STATUS EFIAPI UnregisterPackageNotify(const EfiHiiDatabaseProtocol*, EfiHandle notifyHandle)
{
    return Database().UnregisterPackageNotify(notifyHandle);
}

// No keyboard layouts are installed: the keyboard driver translates keys itself.
EFI_STATUS EFIAPI FindKeyboardLayouts(const EfiHiiDatabaseProtocol*, u16* length, Guid*)
{
    // The missing length is reported before the missing layout, so a caller's bad argument is not
    // hidden by EFI_NOT_FOUND. The length itself is left as it was.
    if (!length)
        return EFI_INVALID_PARAMETER;
    return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI GetKeyboardLayout(const EfiHiiDatabaseProtocol*, const Guid*, u16* length, EfiHiiKeyboardLayout*)
{
    if (!length)
        return EFI_INVALID_PARAMETER;
    return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI SetKeyboardLayout(const EfiHiiDatabaseProtocol*, const Guid* guid)
{
    // A null GUID is a bad argument; a real one names a layout that is not there.
    return guid ? EFI_NOT_FOUND : EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIAPI GetPackageListHandle(const EfiHiiDatabaseProtocol*, HiiHandle handle, EfiHandle* driver)
{
    return Database().GetPackageListHandle(handle, driver);
}

// The font is ignored, and the id and language arguments are passed on in the order of the member
// function, not of the protocol.
EFI_STATUS EFIAPI NewString(const EfiHiiStringProtocol*, HiiHandle handle, StringId* id, const char* language,
                            const char16_t* languageName, const char16_t* string, const EfiFontInfo*)
{
    return Database().NewString(handle, id, language, languageName, string);
}

EFI_STATUS EFIAPI GetString(const EfiHiiStringProtocol*, const char* language, HiiHandle handle, StringId id,
                            char16_t* string, usize* size, EfiFontInfo** fontInfo)
{
    // Strings here carry no font of their own.
    if (fontInfo)
        *fontInfo = nullptr;
    return Database().GetString(language, handle, id, string, size);
}

EFI_STATUS EFIAPI SetString(const EfiHiiStringProtocol*, HiiHandle handle, StringId id, const char* language,
                            const char16_t* string, const EfiFontInfo*)
{
    return Database().SetString(handle, id, language, string);
}

EFI_STATUS EFIAPI GetLanguages(const EfiHiiStringProtocol*, HiiHandle handle, char* languages, usize* size)
{
    return Database().GetLanguages(handle, languages, size);
}

EFI_STATUS EFIAPI GetSecondaryLanguages(const EfiHiiStringProtocol*, HiiHandle handle, const char* primary,
                                        char* secondary, usize* size)
{
    return Database().GetSecondaryLanguages(handle, primary, secondary, size);
}

// Languages are compared as the standard's codes are: without regard to case.
bool SameLanguage(std::string_view a, std::string_view b)
{
    // Setting bit 0x20 folds the case of ASCII letters: 'E' (0x45) and 'e' (0x65) both become
    // 0x65. The '-' (0x2D) has that bit already and digits do too, so they stay themselves. Texts
    // of different length are never equal, so "en" does not match "en-US".
    return std::ranges::equal(a, b, [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// Copies text with a terminator, in the usual two calls: the size needed is stored even when the
// buffer is too small, so that the caller can allocate it and call again. For "en-US" that is 6
// bytes.
EFI_STATUS CopyOut(std::string_view text, char* buffer, usize* size)
{
    if (!size)
        return EFI_INVALID_PARAMETER;
    const usize needed = text.size() + 1;
    const usize room = *size;
    *size = needed;
    if (room < needed)
        return EFI_BUFFER_TOO_SMALL;
    // Reached only when the size claims enough room, so a null buffer here is an error and not a
    // question about the size.
    if (!buffer)
        return EFI_INVALID_PARAMETER;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    return EFI_SUCCESS;
}

}  // namespace

// Both tables are filled by position, so the order must be that of the protocols' fields. The
// names that are also member functions need hosted:: in front, or they would mean the members,
// which cannot be stored as plain function pointers.
HiiDatabase::HiiDatabase(ProtocolDatabase& protocols)
    : protocols_(protocols),
      database_{hosted::NewPackageList,
                hosted::RemovePackageList,
                hosted::UpdatePackageList,
                hosted::ListPackageLists,
                hosted::ExportPackageLists,
                hosted::RegisterPackageNotify,
                hosted::UnregisterPackageNotify,
                FindKeyboardLayouts,
                GetKeyboardLayout,
                SetKeyboardLayout,
                hosted::GetPackageListHandle},
      string_{hosted::NewString, hosted::GetString, hosted::SetString, hosted::GetLanguages,
              hosted::GetSecondaryLanguages}
{
}

// Compares the handle with the address of each list and does not follow it first, so a handle that
// was never given out yields null without being read. Removed lists stay in lists_, which keeps
// their addresses from being used again and lets a stale handle be told from an unknown one: only
// the stale one is reported, under the service's name.
HiiDatabase::PackageList* HiiDatabase::Find(HiiHandle handle, std::string_view service)
{
    for (const auto& list : lists_) {
        if (HandleOf(*list) != handle)
            continue;
        if (list->removed) {
            ReportMisuse(service, "is given the handle of a package list that was removed");
            return nullptr;
        }
        return list.get();
    }
    return nullptr;
}

std::vector<HiiHandle> HiiDatabase::Handles() const
{
    std::vector<HiiHandle> handles;
    for (const auto& list : lists_) {
        if (!list->removed)
            handles.push_back(HandleOf(*list));
    }
    return handles;
}

// Serials count up from 1, and a mark is the last one given out. With a mark of 3 and lists 4 and
// 5 added since, of which 4 was removed, the answer is 1.
usize HiiDatabase::LiveSince(usize mark) const
{
    return static_cast<usize>(
        std::ranges::count_if(lists_, [mark](const auto& list) { return !list->removed && list->serial > mark; }));
}

// Splits a list into packages, or gives nothing when a length does not fit. The End package stops
// the walk and is not stored, as Export writes a new one; whatever follows it within the list is
// ignored. A list without one is refused, because the walk then runs out of room for another
// header.
std::optional<std::vector<HiiDatabase::Package>> HiiDatabase::ParsePackages(const EfiHiiPackageListHeader* list)
{
    EfiHiiPackageListHeader header;
    // Headers are copied out instead of read in place, since packages follow each other without
    // padding and may lie at odd addresses.
    std::memcpy(&header, list, sizeof(header));
    if (header.packageLength < sizeof(header))
        return std::nullopt;
    const std::span bytes(reinterpret_cast<const u8*>(list), header.packageLength);
    std::vector<Package> packages;
    for (usize at = sizeof(header);;) {
        // The position never passes the end, so the subtraction cannot wrap. For a list of 32
        // bytes with a 20-byte header, a package of 8 and an End of 4, the bytes left are 12 and
        // then 4.
        if (bytes.size() - at < sizeof(EfiHiiPackageHeader))
            return std::nullopt;
        EfiHiiPackageHeader package;
        std::memcpy(&package, bytes.data() + at, sizeof(package));
        // The lower bound also makes the walk end: a package of length 0 would leave the position
        // where it is for ever.
        if (package.length < sizeof(package) || package.length > bytes.size() - at)
            return std::nullopt;
        if (package.Type() == HiiPackageType::End)
            return packages;
        Package parsed{package.Type(), {bytes.begin() + at, bytes.begin() + at + package.length}, std::nullopt};
        if (parsed.type == HiiPackageType::Strings) {
            // One string package that cannot be decoded makes the whole list invalid, so a stored
            // package of this type has its strings present.
            parsed.strings = ParseStringPackage(parsed.bytes);
            if (!parsed.strings)
                return std::nullopt;
        }
        packages.push_back(std::move(parsed));
        at += package.length;
    }
}

// Calls the callbacks registered for this package's type and this kind of change, and for GUID
// packages also for the same GUID. The callback gets a pointer into a local copy, valid only until
// it returns.
void HiiDatabase::Notify(const Package& package, HiiHandle handle, HiiDatabaseNotifyType notifyType)
{
    Guid guid{};
    if (package.type == HiiPackageType::Guid && package.bytes.size() >= sizeof(EfiHiiGuidPackageHeader))
        std::memcpy(&guid, package.bytes.data() + sizeof(EfiHiiPackageHeader), sizeof(guid));
    // The bytes of a string package may be out of date, or empty when NewString made the package,
    // so they are encoded anew from the strings.
    const auto exported = package.strings ? EncodeStringPackage(*package.strings) : package.bytes;
    // Goes by index and reads the size again each time, because a callback may register another
    // notification and make the vector move its elements.
    for (usize i = 0; i < notifications_.size(); ++i) {
        const Notification& notification = *notifications_[i];
        if (notification.type != package.type || !Has(notification.notifyType, notifyType))
            continue;
        if (package.type == HiiPackageType::Guid && notification.guid != guid)
            continue;
        notification.notify(package.type, package.type == HiiPackageType::Guid ? &guid : nullptr,
                            reinterpret_cast<const EfiHiiPackageHeader*>(exported.data()), handle, notifyType);
    }
}

// Stores a copy of the list, so the caller's bytes are not needed afterwards, and gives back its
// handle. Nothing is stored when the arguments, the GUID or the packages are refused.
EFI_STATUS HiiDatabase::NewPackageList(const EfiHiiPackageListHeader* list, EfiHandle driver, HiiHandle* handle)
{
    if (!list || !handle)
        return EFI_INVALID_PARAMETER;
    // The GUID is the first field of the list header. Only live lists are compared with it, so a
    // GUID can be used again once its list is removed.
    Guid guid;
    std::memcpy(&guid, list, sizeof(guid));
    // A package list is known by its GUID, which only one list has at a time.
    if (std::ranges::any_of(lists_, [&](const auto& other) { return !other->removed && other->guid == guid; }))
        return EFI_INVALID_PARAMETER;
    auto packages = ParsePackages(list);
    if (!packages)
        return EFI_INVALID_PARAMETER;
    // The serial is taken only after parsing succeeded, so a refused list does not use one up.
    auto record = std::make_unique<PackageList>(PackageList{guid, driver, std::move(*packages), ++serial_});
    // The device path of the driver's controller goes with its forms.
    if (driver && protocols_.IsHandle(driver)) {
        if (const auto* path = static_cast<const EfiDevicePath*>(protocols_.Find(driver, EfiDevicePath::Id))) {
            // The end node is counted too, so that the package holds a complete device path. With
            // 20 bytes of nodes and a 4-byte end node, the size is 24 and the package, with its
            // own 4-byte header, is 28.
            const usize size = PathSizeWithoutEnd(path) + sizeof(EfiDevicePath);
            std::vector<u8> bytes(sizeof(EfiHiiPackageHeader));
            const EfiHiiPackageHeader header{static_cast<u32>(bytes.size() + size) & 0xFFFFFF,
                                             static_cast<u8>(HiiPackageType::DevicePath)};
            std::memcpy(bytes.data(), &header, sizeof(header));
            bytes.insert(bytes.end(), reinterpret_cast<const u8*>(path), reinterpret_cast<const u8*>(path) + size);
            record->packages.push_back({HiiPackageType::DevicePath, std::move(bytes), std::nullopt});
        }
    }
    // The reference stays good after the move, because only the unique_ptr changes place and the
    // list remains where it was allocated. The same holds when lists_ grows, which is why the
    // address can serve as a handle.
    PackageList& added = *record;
    lists_.push_back(std::move(record));
    *handle = HandleOf(added);
    // Notified once the list is whole, so that a notification can read all of it.
    for (const Package& package : added.packages)
        Notify(package, *handle, HiiDatabaseNotifyType::NewPack);
    return EFI_SUCCESS;
}

EFI_STATUS HiiDatabase::RemovePackageList(HiiHandle handle)
{
    PackageList* list = Find(handle, "RemovePackageList");
    if (!list)
        return EFI_NOT_FOUND;
    // Notified while the list is still live, so a callback can use the handle; after the flag is
    // set, Find would report it as misuse.
    for (const Package& package : list->packages)
        Notify(package, handle, HiiDatabaseNotifyType::RemovePack);
    // Only marked. Freeing the list would let a later one get the same address, and an old handle
    // would then silently name the new list.
    list->removed = true;
    return EFI_SUCCESS;
}

// Replaces packages by type. Types that the update lacks stay, such as the device path that
// NewPackageList added, and the GUID in the update's header is not looked at, so the list keeps
// its own.
EFI_STATUS HiiDatabase::UpdatePackageList(HiiHandle handle, const EfiHiiPackageListHeader* update)
{
    if (!update)
        return EFI_INVALID_PARAMETER;
    PackageList* list = Find(handle, "UpdatePackageList");
    if (!list)
        return EFI_NOT_FOUND;
    // Parsed in full before anything changes, so a malformed update leaves the list as it was.
    auto packages = ParsePackages(update);
    if (!packages)
        return EFI_INVALID_PARAMETER;
    // Each type that the update has replaces the list's packages of that type.
    for (const Package& package : *packages) {
        std::erase_if(list->packages, [&](const Package& old) {
            if (old.type != package.type)
                return false;
            Notify(old, handle, HiiDatabaseNotifyType::RemovePack);
            return true;
        });
    }
    // Added in a second pass, after the removals are done. In a single pass, an update with two
    // string packages would have its second one remove the first.
    for (Package& package : *packages) {
        list->packages.push_back(std::move(package));
        Notify(list->packages.back(), handle, HiiDatabaseNotifyType::AddPack);
    }
    return EFI_SUCCESS;
}

// Finds the live lists that have a package of the given type. A list is named once, however many
// of its packages match.
EFI_STATUS HiiDatabase::ListPackageLists(HiiPackageType type, const Guid* guid, usize* size, HiiHandle* handles)
{
    // A GUID must be given exactly when GUID packages are asked for: missing there or present with
    // another type, it is refused.
    if (!size || (type == HiiPackageType::Guid) != (guid != nullptr))
        return EFI_INVALID_PARAMETER;
    std::vector<HiiHandle> found;
    for (const auto& list : lists_) {
        if (list->removed)
            continue;
        const bool matches = type == HiiPackageType::All || std::ranges::any_of(list->packages, [&](const Package& p) {
                                 if (p.type != type)
                                     return false;
                                 if (type != HiiPackageType::Guid)
                                     return true;
                                 Guid packageGuid;
                                 std::memcpy(&packageGuid, p.bytes.data() + sizeof(EfiHiiPackageHeader), 16);
                                 return packageGuid == *guid;
                             });
        if (matches)
            found.push_back(HandleOf(*list));
    }
    if (found.empty())
        return EFI_NOT_FOUND;
    return CopyToCallerBuffer(found, size, handles);
}

// Writes the list in the standard's format: header, packages, End. A list without packages still
// has the first and the last, 20 + 4 = 24 bytes.
std::vector<u8> HiiDatabase::Export(const PackageList& list) const
{
    std::vector<u8> bytes(sizeof(EfiHiiPackageListHeader));
    for (const Package& package : list.packages) {
        const auto exported = package.strings ? EncodeStringPackage(*package.strings) : package.bytes;
        bytes.insert(bytes.end(), exported.begin(), exported.end());
    }
    const EfiHiiPackageHeader end{sizeof(EfiHiiPackageHeader), static_cast<u8>(HiiPackageType::End)};
    const auto* endBytes = reinterpret_cast<const u8*>(&end);
    bytes.insert(bytes.end(), endBytes, endBytes + sizeof(end));
    // The header's place was left open at the start and is filled now, because only now is the
    // total length known; encoded string packages may differ in size from those given.
    const EfiHiiPackageListHeader header{list.guid, static_cast<u32>(bytes.size())};
    std::memcpy(bytes.data(), &header, sizeof(header));
    return bytes;
}

// Exports one list, or for a null handle the live ones one after the other, each with its own
// header and End package. The caller learns the size from a first call and passes a buffer in the
// second.
EFI_STATUS HiiDatabase::ExportPackageLists(HiiHandle handle, usize* size, EfiHiiPackageListHeader* buffer)
{
    if (!size)
        return EFI_INVALID_PARAMETER;
    std::vector<u8> bytes;
    std::vector<PackageList*> exported;
    if (handle) {
        PackageList* list = Find(handle, "ExportPackageLists");
        if (!list)
            return EFI_NOT_FOUND;
        exported.push_back(list);
    } else {
        for (const auto& list : lists_) {
            if (!list->removed)
                exported.push_back(list.get());
        }
    }
    for (PackageList* list : exported) {
        const auto one = Export(*list);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    const usize room = *size;
    *size = bytes.size();
    if (room < bytes.size())
        return EFI_BUFFER_TOO_SMALL;
    if (!buffer)
        return EFI_INVALID_PARAMETER;
    std::memcpy(buffer, bytes.data(), bytes.size());
    // Notified only after the copy, so a call that merely asks for the size does not count as an
    // export.
    for (PackageList* list : exported) {
        for (const Package& package : list->packages)
            Notify(package, HandleOf(*list), HiiDatabaseNotifyType::ExportPack);
    }
    return EFI_SUCCESS;
}

EFI_STATUS HiiDatabase::RegisterPackageNotify(HiiPackageType type, const Guid* guid, EfiHiiDatabaseNotify notify,
                                              HiiDatabaseNotifyType notifyType, EfiHandle* notifyHandle)
{
    if (!notify || !notifyHandle || (type == HiiPackageType::Guid) != (guid != nullptr))
        return EFI_INVALID_PARAMETER;
    // Each notification is allocated by itself because its address becomes the caller's handle,
    // which must not change when the vector grows.
    notifications_.push_back(std::make_unique<Notification>(
        Notification{type, guid ? std::optional(*guid) : std::nullopt, notify, notifyType}));
    *notifyHandle = reinterpret_cast<EfiHandle>(notifications_.back().get());
    return EFI_SUCCESS;
}

EFI_STATUS HiiDatabase::UnregisterPackageNotify(EfiHandle notifyHandle)
{
    // The handle is only compared and never followed, so a null or unknown one simply removes
    // nothing and gives EFI_NOT_FOUND.
    const auto removed = std::erase_if(notifications_, [notifyHandle](const auto& notification) {
        return reinterpret_cast<EfiHandle>(notification.get()) == notifyHandle;
    });
    return removed ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS HiiDatabase::GetPackageListHandle(HiiHandle handle, EfiHandle* driver)
{
    if (!driver)
        return EFI_INVALID_PARAMETER;
    PackageList* list = Find(handle, "GetPackageListHandle");
    // A list that is not found is an invalid parameter here, where most other services answer
    // EFI_NOT_FOUND.
    if (!list)
        return EFI_INVALID_PARAMETER;
    *driver = list->driverHandle;
    return EFI_SUCCESS;
}

// Matches the primary language only: a package of "en-US;en" is found by "en-US" and not by "en".
// The pointer leads into the list's packages and must not be kept across adding or removing one.
HiiDatabase::StringPackage* HiiDatabase::StringsIn(PackageList& list, std::string_view language)
{
    for (Package& package : list.packages) {
        if (package.strings && SameLanguage(package.strings->Primary(), language))
            return &*package.strings;
    }
    return nullptr;
}

// Adds a string under an id that is new to the whole list, making a package for the language if
// there is none. Say English goes up to id 5 and a first French string comes with a language name:
// the name gets 6, the string 7, and English then also ends at 7, with 6 and 7 having no English
// text until SetString gives one.
EFI_STATUS HiiDatabase::NewString(HiiHandle handle, StringId* id, const char* language, const char16_t* languageName,
                                  const char16_t* string)
{
    if (!id || !language || !string)
        return EFI_INVALID_PARAMETER;
    PackageList* list = Find(handle, "NewString");
    if (!list)
        return EFI_NOT_FOUND;
    // The highest id over the languages, as one id means the same string in each of them.
    StringId last = 0;
    for (const Package& package : list->packages) {
        if (package.strings)
            last = std::max(last, package.strings->lastId);
    }
    if (last == 0xFFFF)
        return EFI_OUT_OF_RESOURCES;
    StringPackage* target = StringsIn(*list, language);
    if (!target) {
        StringPackage fresh;
        fresh.language = language;
        if (languageName) {
            fresh.strings[++last] = languageName;
            fresh.languageName = last;
        }
        fresh.lastId = last;
        // The new package has no bytes, only strings; Notify and Export encode it from those. The
        // target is taken again from the vector because the local package was moved into it.
        list->packages.push_back({HiiPackageType::Strings, {}, std::move(fresh)});
        target = &*list->packages.back().strings;
    }
    // The new id is the list's in every language; in the others it is skipped.
    const auto newId = static_cast<StringId>(last + 1);
    for (Package& package : list->packages) {
        if (package.strings)
            package.strings->lastId = newId;
    }
    target->strings[newId] = string;
    *id = newId;
    return EFI_SUCCESS;
}

EFI_STATUS HiiDatabase::GetString(const char* language, HiiHandle handle, StringId id, char16_t* string, usize* size)
{
    // A null buffer is allowed only with a size of 0, which asks for the size. Such a call cannot
    // reach the copy below, as even an empty string needs 2 bytes for its terminator.
    if (!language || id == 0 || !size || (!string && *size != 0))
        return EFI_INVALID_PARAMETER;
    PackageList* list = Find(handle, "GetString");
    if (!list)
        return EFI_NOT_FOUND;
    StringPackage* package = StringsIn(*list, language);
    if (!package)
        return EFI_INVALID_LANGUAGE;
    // An id that is taken but was skipped in this language has no entry, and is not found just
    // like one beyond the last.
    const auto found = package->strings.find(id);
    if (found == package->strings.end())
        return EFI_NOT_FOUND;
    // Sizes are in bytes, not characters: "OK" needs (2 + 1) * 2 = 6.
    const usize needed = (found->second.size() + 1) * sizeof(char16_t);
    const usize room = *size;
    *size = needed;
    if (room < needed)
        return EFI_BUFFER_TOO_SMALL;
    std::ranges::copy(found->second, string);
    string[found->second.size()] = 0;
    return EFI_SUCCESS;
}

EFI_STATUS HiiDatabase::SetString(HiiHandle handle, StringId id, const char* language, const char16_t* string)
{
    if (!language || !string || id == 0)
        return EFI_INVALID_PARAMETER;
    PackageList* list = Find(handle, "SetString");
    if (!list)
        return EFI_NOT_FOUND;
    StringPackage* package = StringsIn(*list, language);
    // Ids up to the last are accepted even when this language has no text for them, which is how a
    // string that NewString added in one language gets its translations. New ids come only from
    // NewString.
    if (!package || id > package->lastId)
        return EFI_NOT_FOUND;
    package->strings[id] = string;
    return EFI_SUCCESS;
}

EFI_STATUS HiiDatabase::GetLanguages(HiiHandle handle, char* languages, usize* size)
{
    if (!size || (!languages && *size != 0))
        return EFI_INVALID_PARAMETER;
    PackageList* list = Find(handle, "GetLanguages");
    if (!list)
        return EFI_NOT_FOUND;
    // Primary languages only, in the order of the packages, such as "en-US;fr-FR". The first is
    // the one that StringIdToImage of the font service falls back on.
    std::string all;
    for (const Package& package : list->packages) {
        if (package.strings)
            all += (all.empty() ? "" : ";") + package.strings->Primary();
    }
    return CopyOut(all, languages, size);
}

EFI_STATUS HiiDatabase::GetSecondaryLanguages(HiiHandle handle, const char* primary, char* secondary, usize* size)
{
    if (!primary || !size || (!secondary && *size != 0))
        return EFI_INVALID_PARAMETER;
    PackageList* list = Find(handle, "GetSecondaryLanguages");
    if (!list)
        return EFI_NOT_FOUND;
    const StringPackage* package = StringsIn(*list, primary);
    if (!package)
        return EFI_INVALID_LANGUAGE;
    // What follows the first ';' is the answer: "en-US;en;fr" gives "en;fr". Without a ';' there
    // are no secondary languages, which is EFI_NOT_FOUND and not an empty text.
    const usize separator = package->language.find(';');
    if (separator == std::string::npos)
        return EFI_NOT_FOUND;
    return CopyOut(std::string_view(package->language).substr(separator + 1), secondary, size);
}

}  // namespace hosted
