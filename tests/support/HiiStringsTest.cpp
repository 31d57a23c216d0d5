#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "strings/Common.h"
#include "tests/firmware/Machine.h"
#include "uefi/HiiDatabase.h"
#include "uefi/HiiString.h"
#include "uefi/UnicodeCollation.h"

namespace {

// Each language's name, in that language, as our package has it.
const std::pair<std::string_view, std::u16string_view> LanguageNames[] = {
    {"en-US", u"English"}, {"es-ES", u"Español"}, {"de-DE", u"Deutsch"},   {"ru-RU", u"Русский"},
    {"ko-KR", u"한국어"},  {"ja-JP", u"日本語"},  {"zh-chs", u"简体中文"}, {"zh-cht", u"繁體中文"},
};
constexpr std::string_view AllCodes = "en-US;es-ES;de-DE;ru-RU;ko-KR;ja-JP;zh-chs;zh-cht";

std::span<const u8> Terminated(std::string_view text)
{
    return {reinterpret_cast<const u8*>(text.data()), text.size() + 1};
}

// A machine whose image carries our string package, as the driver's does, registered as the entry registers it.
// The variables are those that the test names; absent ones are removed.
struct OwnPackage {
    Machine machine;
    std::vector<u8> package;

    explicit OwnPackage(std::optional<std::string_view> platformLang = "de-DE",
                        std::optional<std::string_view> platformLangCodes = std::nullopt)
    {
        std::ifstream file(TORVEX_STRING_PACKAGE_PATH, std::ios::binary);
        package.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        machine.Attach();
        // After the boot began, which publishes the firmware's own codes.
        Set(u"PlatformLang", platformLang, VariableAttributes::StoredForAll);
        Set(u"PlatformLangCodes", platformLangCodes, VariableAttributes::ThisBootForAll);
        EfiHandle image = machine.ImageHandle();
        EXPECT_EQ(machine.SystemTable().bootServices->InstallProtocolInterface(&image, &EfiHiiPackageListProtocol::Id,
                                                                               InterfaceType::Native, package.data()),
                  EFI_SUCCESS);
        EXPECT_EQ(RegisterOwnStrings(), EFI_SUCCESS);
    }

    ~OwnPackage()
    {
        UnregisterOwnStrings();
        LanguageList().clear();
        SetCurrentLanguage({});
    }

    void Set(std::u16string_view name, std::optional<std::string_view> value, VariableAttributes attributes)
    {
        if (value)
            machine.Nvram().Write(name, Terminated(*value), attributes);
        else
            machine.Nvram().Remove(name);
    }
};

TEST(HiiStrings, EveryLanguageOfThePackageReadsItsOwnText)
{
    OwnPackage own;
    EXPECT_EQ(GetSupportedLanguages(OwnStrings()), AllCodes);
    for (const auto& [code, name] : LanguageNames)
        EXPECT_EQ(FindHiiString(OwnStrings(), Str::LanguageName, code), name) << code;
    EXPECT_EQ(LoadHiiString(Str::LanguageName), u"Deutsch") << "the platform's language";
    EXPECT_EQ(LoadHiiString(reinterpret_cast<HiiHandle>(~uintptr_t{0}), Str::LanguageName), u"Deutsch");
}

TEST(HiiStrings, WithoutPlatformLangOrWithABogusOneTheTextsAreEnglish)
{
    {
        OwnPackage own(std::nullopt);
        EXPECT_EQ(LoadHiiString(Str::LanguageName), u"English");
    }
    const std::string bogus(300, 'x');
    OwnPackage own(bogus);
    EXPECT_EQ(LoadHiiString(Str::LanguageName), u"English");
}

TEST(HiiStrings, ALanguageOrStringThatIsMissingFallsBackOnEnglish)
{
    OwnPackage own("de-DE");
    const auto englishOnly = StoreHiiString(OwnStrings(), 0, "en-US", u"Only in English");
    ASSERT_TRUE(englishOnly);
    EXPECT_EQ(LoadHiiString(*englishOnly), u"Only in English");

    const std::pair<std::string_view, std::u16string_view> cases[] = {
        {"fr-FR", u"English"},  // Not in the package.
        {"de", u"Deutsch"},     // The first code that begins with it.
        {"de-AT", u"Deutsch"},  // Shortened until one does.
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(FindHiiString(OwnStrings(), Str::LanguageName, code), name) << code;

    EXPECT_EQ(FindHiiString(OwnStrings(), 9999), std::nullopt);
    EXPECT_EQ(LoadHiiString(9999), u"");
}

TEST(HiiStrings, StoringReplacesTheTextInTheBestLanguageOnly)
{
    OwnPackage own;
    EXPECT_EQ(StoreHiiString(OwnStrings(), Str::LanguageName, "ja", u"にほんご"), Str::LanguageName);
    EXPECT_EQ(FindHiiString(OwnStrings(), Str::LanguageName, "ja-JP"), u"にほんご");
    EXPECT_EQ(FindHiiString(OwnStrings(), Str::LanguageName, "en-US"), u"English");
    EXPECT_EQ(StatusOf(StoreHiiString(OwnStrings(), Str::LanguageName, "fr-FR", u"Anglais")), EFI_INVALID_LANGUAGE);

    // Longer than a first read takes.
    const String line(300, u'=');
    const auto id = StoreHiiString(OwnStrings(), 0, "de-DE", line);
    ASSERT_TRUE(id);
    EXPECT_EQ(LoadHiiString(*id), line);
}

TEST(HiiStrings, TheLanguageListNamesEachLanguageInItsOwnScriptInEveryLanguage)
{
    OwnPackage own("en-US", "en-US;;de-DE;ja-JP;");
    BuildLanguageList();
    const std::vector<LanguageEntry>& list = LanguageList();
    ASSERT_EQ(list.size(), 3u) << "empty codes name no language";
    const std::pair<std::string_view, std::u16string_view> expected[] = {
        {"en-US", u"English"}, {"de-DE", u"Deutsch"}, {"ja-JP", u"日本語"}};
    for (usize i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].code, expected[i].first);
        EXPECT_EQ(list[i].name, expected[i].second);
        ASSERT_NE(list[i].nameId, NoString);
        for (const LanguageEntry& other : list)
            EXPECT_EQ(FindHiiString(OwnStrings(), list[i].nameId, other.code), expected[i].second) << other.code;
    }
}

TEST(HiiStrings, TheLanguageListFallsBackOnThePlatformLanguageThenEnglish)
{
    {
        OwnPackage own("ru-RU", std::nullopt);
        BuildLanguageList();
        ASSERT_EQ(LanguageList().size(), 1u);
        EXPECT_EQ(LanguageList()[0].code, "ru-RU");
        EXPECT_EQ(LanguageList()[0].name, u"Русский");
    }
    OwnPackage own(std::nullopt, std::nullopt);
    BuildLanguageList();
    ASSERT_EQ(LanguageList().size(), 1u);
    EXPECT_EQ(LanguageList()[0].code, "en-US");
    EXPECT_EQ(LanguageList()[0].name, u"English");
}

// Puts itself between the driver and the firmware's String protocol, and refuses what the test says.
class RefusingStrings {
public:
    using Refusal = std::function<bool(StringId id, std::string_view language)>;

    RefusingStrings(Refusal refuseSet, Refusal refuseNew = {})
    {
        hii_ = FindProtocol();
        original_ = *hii_;
        refuseSet_ = std::move(refuseSet);
        refuseNew_ = std::move(refuseNew);
        newCalls_ = 0;
        hii_->SetString = SetString;
        hii_->NewString = NewString;
    }
    ~RefusingStrings() { *hii_ = original_; }

    static usize NewCalls() { return newCalls_; }

private:
    static EfiHiiStringProtocol* FindProtocol()
    {
        void* interface = nullptr;
        SystemTable().bootServices->LocateProtocol(&EfiHiiStringProtocol::Id, nullptr, &interface);
        return static_cast<EfiHiiStringProtocol*>(interface);
    }

    static EFI_STATUS EFIAPI SetString(const EfiHiiStringProtocol* self, HiiHandle list, StringId id,
                                       const char* language, const char16_t* text, const EfiFontInfo* font)
    {
        if (refuseSet_ && refuseSet_(id, language))
            return EFI_NOT_FOUND;
        return original_.SetString(self, list, id, language, text, font);
    }

    static EFI_STATUS EFIAPI NewString(const EfiHiiStringProtocol* self, HiiHandle list, StringId* id,
                                       const char* language, const char16_t* languageName, const char16_t* text,
                                       const EfiFontInfo* font)
    {
        ++newCalls_;
        if (refuseNew_ && refuseNew_(0, language))
            return EFI_OUT_OF_RESOURCES;
        return original_.NewString(self, list, id, language, languageName, text, font);
    }

    static inline EfiHiiStringProtocol* hii_ = nullptr;
    static inline EfiHiiStringProtocol original_{};
    static inline Refusal refuseSet_;
    static inline Refusal refuseNew_;
    static inline usize newCalls_ = 0;
};

TEST(HiiStrings, ALanguageThatRefusesTheIdGetsTheStringUnderANewOneInEveryLanguage)
{
    OwnPackage own("en-US", AllCodes);
    BuildLanguageList();
    std::optional<StringId> first;
    const RefusingStrings refusing([&](StringId id, std::string_view language) {
        // The third language refuses the id that the first one made.
        return language == "de-DE" && first == id;
    });
    const auto probe = StoreHiiString(OwnStrings(), 0, "en-US", u"probe");
    ASSERT_TRUE(probe);
    first = *probe + 1;  // The id that the next new string takes.

    const auto id = NewStringAllLanguages(OwnStrings(), u"Boot Menu");
    ASSERT_TRUE(id);
    EXPECT_NE(*id, *first);
    EXPECT_EQ(RefusingStrings::NewCalls(), 3u) << "the probe, the first language and the third";
    for (const auto& [code, name] : LanguageNames)
        EXPECT_EQ(FindHiiString(OwnStrings(), *id, code), u"Boot Menu") << code;
}

TEST(HiiStrings, APackageThatKeepsRefusingEndsTheRestarts)
{
    OwnPackage own("en-US", AllCodes);
    BuildLanguageList();
    // Korean and Japanese refuse to set any id, so each pass makes a new one in the language that the last did not.
    const RefusingStrings refusing(
        [](StringId, std::string_view language) { return language == "ko-KR" || language == "ja-JP"; });
    const auto id = NewStringAllLanguages(OwnStrings(), u"Stubborn");
    ASSERT_TRUE(id);
    EXPECT_EQ(RefusingStrings::NewCalls(), 1 + std::size(LanguageNames)) << "one new start for each language";
    EXPECT_EQ(FindHiiString(OwnStrings(), *id, "en-US"), u"Stubborn");
}

TEST(HiiStrings, ANewStringThatTheFirstLanguageRefusesIsNoString)
{
    OwnPackage own("en-US", AllCodes);
    BuildLanguageList();
    {
        const RefusingStrings refusing({}, [](StringId, std::string_view) { return true; });
        EXPECT_EQ(StatusOf(NewStringAllLanguages(OwnStrings(), u"Nowhere")), EFI_OUT_OF_RESOURCES);
    }
    // When a later language refuses a new string too, the text keeps the id that it has.
    const auto japanese = [](StringId, std::string_view language) { return language == "ja-JP"; };
    const RefusingStrings refusing(japanese, japanese);
    const auto id = NewStringAllLanguages(OwnStrings(), u"Partly");
    ASSERT_TRUE(id);
    EXPECT_EQ(FindHiiString(OwnStrings(), *id, "ru-RU"), u"Partly");
    EXPECT_EQ(FindHiiStringIn(OwnStrings(), *id, "zh-cht"), std::nullopt) << "the languages after it go without";
}

TEST(HiiStrings, SetStringAllLanguagesKeepsAnIdThatEveryLanguageHas)
{
    OwnPackage own("en-US", "en-US;de-DE");
    BuildLanguageList();
    const auto made = SetStringAllLanguages(OwnStrings(), 0, u"First");
    ASSERT_TRUE(made);
    EXPECT_EQ(SetStringAllLanguages(OwnStrings(), *made, u"Second"), *made);
    EXPECT_EQ(FindHiiString(OwnStrings(), *made, "de-DE"), u"Second");

    // An id that no language has gets a new one.
    const auto renewed = SetStringAllLanguages(OwnStrings(), 9999, u"Third");
    ASSERT_TRUE(renewed);
    EXPECT_NE(*renewed, 9999);
    EXPECT_EQ(FindHiiString(OwnStrings(), *renewed, "de-DE"), u"Third");
}

TEST(HiiStrings, UnicodeCollationPrefersTheNewerProtocol)
{
    Machine machine({.unicodeCollation = false});
    machine.Attach();
    EXPECT_EQ(StatusOf(LocateUnicodeCollation()), EFI_NOT_FOUND);

    EfiBootServices& bs = *machine.SystemTable().bootServices;
    EfiUnicodeCollationProtocol older{}, newer{};
    EfiHandle olderHandle = nullptr, newerHandle = nullptr;
    ASSERT_EQ(
        bs.InstallProtocolInterface(&olderHandle, &EfiUnicodeCollationProtocol::OlderId, InterfaceType::Native, &older),
        EFI_SUCCESS);
    EXPECT_EQ(LocateUnicodeCollation(), &older);
    ASSERT_EQ(
        bs.InstallProtocolInterface(&newerHandle, &EfiUnicodeCollationProtocol::Id, InterfaceType::Native, &newer),
        EFI_SUCCESS);
    EXPECT_EQ(LocateUnicodeCollation(), &newer);
    bs.UninstallProtocolInterface(newerHandle, &EfiUnicodeCollationProtocol::Id, &newer);
    bs.UninstallProtocolInterface(olderHandle, &EfiUnicodeCollationProtocol::OlderId, &older);
}

}  // namespace
