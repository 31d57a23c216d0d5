#include <fstream>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "tests/firmware/Machine.h"
#include "uefi/HiiDatabase.h"
#include "uefi/HiiString.h"

namespace {

std::vector<u8> DriverStrings()
{
    std::ifstream file(TORVEX_STRING_PACKAGE_PATH, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A package list of one string package: a language and its strings from id 1, with a gap of skipped ids.
std::vector<u8> SmallList(const Guid& guid, std::string_view language)
{
    std::vector<u8> package(sizeof(EfiHiiStringPackageHeader));
    package.insert(package.end(), language.begin(), language.end());
    package.push_back(0);
    const auto headerSize = static_cast<u32>(package.size());
    const auto ucs2 = [&](std::u16string_view text) {
        package.push_back(0x14);
        for (char16_t c : text)
            package.insert(package.end(), {static_cast<u8>(c), static_cast<u8>(c >> 8)});
        package.insert(package.end(), {0, 0});
    };
    ucs2(u"One");
    package.insert(package.end(), {0x22, 2});  // ids 2 and 3 skipped
    ucs2(u"Four");
    package.insert(package.end(), {0x20, 1, 0});  // id 5 is id 1 again
    package.push_back(0x00);
    EfiHiiStringPackageHeader header{};
    header.header = {static_cast<u32>(package.size()), static_cast<u8>(HiiPackageType::Strings)};
    header.headerSize = header.stringInfoOffset = headerSize;
    std::memcpy(package.data(), &header, sizeof(header));

    std::vector<u8> list(sizeof(EfiHiiPackageListHeader));
    list.insert(list.end(), package.begin(), package.end());
    list.insert(list.end(), {4, 0, 0, static_cast<u8>(HiiPackageType::End)});
    const EfiHiiPackageListHeader listHeader{guid, static_cast<u32>(list.size())};
    std::memcpy(list.data(), &listHeader, sizeof(listHeader));
    return list;
}

constexpr Guid ListGuid = "0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"_guid;

struct Hii {
    Machine machine;
    EfiHiiDatabaseProtocol* database = nullptr;
    EfiHiiStringProtocol* strings = nullptr;

    Hii()
    {
        machine.Attach();
        EfiBootServices& bs = *machine.SystemTable().bootServices;
        bs.LocateProtocol(&EfiHiiDatabaseProtocol::Id, nullptr, reinterpret_cast<void**>(&database));
        bs.LocateProtocol(&EfiHiiStringProtocol::Id, nullptr, reinterpret_cast<void**>(&strings));
    }

    HiiHandle Add(const std::vector<u8>& list)
    {
        HiiHandle handle = nullptr;
        EXPECT_EQ(database->NewPackageList(database, reinterpret_cast<const EfiHiiPackageListHeader*>(list.data()),
                                           nullptr, &handle),
                  EFI_SUCCESS);
        return handle;
    }

    std::u16string Get(HiiHandle handle, const char* language, StringId id, EFI_STATUS expected = EFI_SUCCESS)
    {
        char16_t text[256];
        usize size = sizeof(text);
        EXPECT_EQ(strings->GetString(strings, language, handle, id, text, &size, nullptr), expected)
            << language << " " << id;
        return expected == EFI_SUCCESS ? std::u16string(text) : std::u16string();
    }

    std::string Languages(HiiHandle handle)
    {
        char languages[128];
        usize size = sizeof(languages);
        EXPECT_EQ(strings->GetLanguages(strings, handle, languages, &size), EFI_SUCCESS);
        return languages;
    }
};

TEST(HiiStrings, TheDriversPackageHasItsEightLanguages)
{
    const auto list = DriverStrings();
    ASSERT_FALSE(list.empty());
    Hii hii;
    const HiiHandle handle = hii.Add(list);
    EXPECT_EQ(hii.Languages(handle), "en-US;es-ES;de-DE;ru-RU;ko-KR;ja-JP;zh-chs;zh-cht");
    EXPECT_EQ(hii.Get(handle, "en-US", 1), u"English");
    EXPECT_EQ(hii.Get(handle, "de-DE", 1), u"Deutsch");
    EXPECT_EQ(hii.Get(handle, "ja-JP", 1), u"日本語");
    EXPECT_EQ(hii.Get(handle, "en-us", 15), u"Primary Master") << "languages match without regard to case";
    hii.Get(handle, "fr-FR", 1, EFI_INVALID_LANGUAGE);
}

TEST(HiiStrings, BlocksSkipAndDuplicateIds)
{
    Hii hii;
    const HiiHandle handle = hii.Add(SmallList(ListGuid, "en-US"));
    EXPECT_EQ(hii.Get(handle, "en-US", 1), u"One");
    hii.Get(handle, "en-US", 2, EFI_NOT_FOUND);
    EXPECT_EQ(hii.Get(handle, "en-US", 4), u"Four");
    EXPECT_EQ(hii.Get(handle, "en-US", 5), u"One");

    char16_t small[2];
    usize size = sizeof(small);
    EXPECT_EQ(hii.strings->GetString(hii.strings, "en-US", handle, 4, small, &size, nullptr), EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 10u);
}

TEST(HiiStrings, NewStringTakesTheNextIdForEveryLanguageAndSetStringChangesOne)
{
    Hii hii;
    const HiiHandle handle = hii.Add(SmallList(ListGuid, "en-US"));
    StringId id = 0;
    ASSERT_EQ(hii.strings->NewString(hii.strings, handle, &id, "fr-FR", u"Français", u"Bonjour", nullptr), EFI_SUCCESS);
    EXPECT_EQ(hii.Languages(handle), "en-US;fr-FR");
    EXPECT_GT(id, 5);
    EXPECT_EQ(hii.Get(handle, "fr-FR", id), u"Bonjour");
    hii.Get(handle, "en-US", id, EFI_NOT_FOUND);

    ASSERT_EQ(hii.strings->SetString(hii.strings, handle, 1, "en-US", u"Uno", nullptr), EFI_SUCCESS);
    EXPECT_EQ(hii.Get(handle, "en-US", 1), u"Uno");
    EXPECT_EQ(hii.strings->SetString(hii.strings, handle, 900, "en-US", u"x", nullptr), EFI_NOT_FOUND);
}

TEST(HiiDatabase, ExportedListsReadBackTheSame)
{
    Hii hii;
    const HiiHandle handle = hii.Add(DriverStrings());
    hii.strings->SetString(hii.strings, handle, 1, "es-ES", u"Castellano", nullptr);
    usize size = 0;
    ASSERT_EQ(hii.database->ExportPackageLists(hii.database, handle, &size, nullptr), EFI_BUFFER_TOO_SMALL);
    std::vector<u8> exported(size);
    ASSERT_EQ(hii.database->ExportPackageLists(hii.database, handle, &size,
                                               reinterpret_cast<EfiHiiPackageListHeader*>(exported.data())),
              EFI_SUCCESS);
    HiiHandle copy = nullptr;
    EXPECT_EQ(hii.database->NewPackageList(hii.database, reinterpret_cast<EfiHiiPackageListHeader*>(exported.data()),
                                           nullptr, &copy),
              EFI_INVALID_PARAMETER)
        << "one list has a GUID at a time";
    hii.database->RemovePackageList(hii.database, handle);
    copy = hii.Add(exported);
    EXPECT_EQ(hii.Get(copy, "es-ES", 1), u"Castellano");
    EXPECT_EQ(hii.Get(copy, "zh-cht", 15), u"第一主碟");
}

struct Notified {
    int added = 0;
    int removed = 0;
};
constinit Notified* notified = nullptr;

EFI_STATUS EFIAPI OnStrings(HiiPackageType type, const Guid*, const EfiHiiPackageHeader* package, HiiHandle,
                            HiiDatabaseNotifyType kind)
{
    if (type == HiiPackageType::Strings && package->Type() == HiiPackageType::Strings)
        ++(kind == HiiDatabaseNotifyType::NewPack ? notified->added : notified->removed);
    return EFI_SUCCESS;
}

TEST(HiiDatabase, NotificationsListingAndRemoval)
{
    Hii hii;
    Notified counts;
    notified = &counts;
    EfiHandle registration = nullptr;
    ASSERT_EQ(hii.database->RegisterPackageNotify(hii.database, HiiPackageType::Strings, nullptr, OnStrings,
                                                  HiiDatabaseNotifyType::NewPack | HiiDatabaseNotifyType::RemovePack,
                                                  &registration),
              EFI_SUCCESS);
    const HiiHandle handle = hii.Add(SmallList(ListGuid, "en-US"));
    EXPECT_EQ(counts.added, 1);

    HiiHandle listed[4];
    usize size = sizeof(listed);
    ASSERT_EQ(hii.database->ListPackageLists(hii.database, HiiPackageType::Strings, nullptr, &size, listed),
              EFI_SUCCESS);
    EXPECT_EQ(size, sizeof(HiiHandle));
    EXPECT_EQ(listed[0], handle);
    size = sizeof(listed);
    EXPECT_EQ(hii.database->ListPackageLists(hii.database, HiiPackageType::Forms, nullptr, &size, listed),
              EFI_NOT_FOUND);

    EXPECT_EQ(hii.database->RemovePackageList(hii.database, handle), EFI_SUCCESS);
    EXPECT_EQ(counts.removed, 1);
    EXPECT_NONFATAL_FAILURE(hii.database->RemovePackageList(hii.database, handle), "a package list that was removed");
    EXPECT_EQ(hii.database->UnregisterPackageNotify(hii.database, registration), EFI_SUCCESS);
    EXPECT_EQ(hii.database->UnregisterPackageNotify(hii.database, registration), EFI_NOT_FOUND);
}

}  // namespace
