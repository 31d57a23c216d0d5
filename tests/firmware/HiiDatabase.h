// The HII database: package lists and their packages, the notifications of their changes, and the strings of their
// string packages in a form that the String protocol can change. Exported lists are in the standard's format again.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "uefi/HiiDatabase.h"
#include "uefi/HiiString.h"

namespace hosted {

class ProtocolDatabase;

class HiiDatabase {
public:
    // The strings of one language of a package list.
    struct StringPackage {
        std::string language;  // As in the package: the primary language, then any secondary ones after ';'.
        std::array<char16_t, 16> languageWindow{};
        StringId languageName = 0;
        StringId lastId = 0;  // Every id up to this one is taken, by a string or by a skip.
        std::map<StringId, std::u16string> strings;

        std::string Primary() const { return language.substr(0, language.find(';')); }
    };
    struct Package {
        HiiPackageType type;
        std::vector<u8> bytes;  // As given, the header included; string packages are rebuilt when exported.
        std::optional<StringPackage> strings;
    };
    struct PackageList {
        Guid guid;
        EfiHandle driverHandle;
        std::vector<Package> packages;
        usize serial;
        bool removed = false;
    };

    explicit HiiDatabase(ProtocolDatabase& protocols);

    EfiHiiDatabaseProtocol* DatabaseProtocol() { return &database_; }
    EfiHiiStringProtocol* StringProtocol() { return &string_; }

    // For the other HII services and the tests: a live list, or null (with a report when it was removed).
    PackageList* Find(HiiHandle handle, std::string_view service);
    std::vector<HiiHandle> Handles() const;
    std::vector<u8> Export(const PackageList& list) const;

    // Accounting, for what a failed image leaves behind.
    usize Mark() const { return serial_; }
    usize LiveSince(usize mark) const;

    // The services.
    EFI_STATUS NewPackageList(const EfiHiiPackageListHeader* list, EfiHandle driver, HiiHandle* handle);
    EFI_STATUS RemovePackageList(HiiHandle handle);
    EFI_STATUS UpdatePackageList(HiiHandle handle, const EfiHiiPackageListHeader* list);
    EFI_STATUS ListPackageLists(HiiPackageType type, const Guid* guid, usize* size, HiiHandle* handles);
    EFI_STATUS ExportPackageLists(HiiHandle handle, usize* size, EfiHiiPackageListHeader* buffer);
    EFI_STATUS RegisterPackageNotify(HiiPackageType type, const Guid* guid, EfiHiiDatabaseNotify notify,
                                     HiiDatabaseNotifyType notifyType, EfiHandle* notifyHandle);
    EFI_STATUS UnregisterPackageNotify(EfiHandle notifyHandle);
    EFI_STATUS GetPackageListHandle(HiiHandle handle, EfiHandle* driver);

    EFI_STATUS NewString(HiiHandle handle, StringId* id, const char* language, const char16_t* languageName,
                         const char16_t* string);
    EFI_STATUS GetString(const char* language, HiiHandle handle, StringId id, char16_t* string, usize* size);
    EFI_STATUS SetString(HiiHandle handle, StringId id, const char* language, const char16_t* string);
    EFI_STATUS GetLanguages(HiiHandle handle, char* languages, usize* size);
    EFI_STATUS GetSecondaryLanguages(HiiHandle handle, const char* primary, char* secondary, usize* size);

private:
    struct Notification {
        HiiPackageType type;
        std::optional<Guid> guid;
        EfiHiiDatabaseNotify notify;
        HiiDatabaseNotifyType notifyType;
    };
    static HiiHandle HandleOf(PackageList& list) { return reinterpret_cast<HiiHandle>(&list); }
    static std::optional<std::vector<Package>> ParsePackages(const EfiHiiPackageListHeader* list);
    void Notify(const Package& package, HiiHandle handle, HiiDatabaseNotifyType notifyType);
    StringPackage* StringsIn(PackageList& list, std::string_view language);

    ProtocolDatabase& protocols_;
    EfiHiiDatabaseProtocol database_;
    EfiHiiStringProtocol string_;
    std::vector<std::unique_ptr<PackageList>> lists_;
    std::vector<std::unique_ptr<Notification>> notifications_;
    usize serial_ = 0;
};

// The string package's format, read and written.
std::optional<HiiDatabase::StringPackage> ParseStringPackage(std::span<const u8> package);
std::vector<u8> EncodeStringPackage(const HiiDatabase::StringPackage& package);

}  // namespace hosted
