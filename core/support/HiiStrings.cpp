#include "core/support/HiiStrings.h"

#include "core/support/Firmware.h"
#include "core/support/Languages.h"
#include "core/support/Pool.h"
#include "core/support/Protocols.h"
#include "core/support/TextColumns.h"
#include "uefi/HiiConfigRouting.h"
#include "uefi/HiiDatabase.h"
#include "uefi/HiiFont.h"
#include "uefi/HiiString.h"
#include "uefi/UnicodeCollation.h"

namespace {

constinit HiiServices services;
constinit HiiHandle ownStrings = nullptr;

// Most texts fit at once; a longer one costs a second call at the size that the firmware asks for.
constexpr usize FirstReadBytes = 256;

// Runs a read of the HII String protocol that reports the size it needs, and returns the text up to its terminator.
// Reading into a buffer from the start spares the size query, which some firmware refuses without a buffer.
template <typename Char, typename Read>
Result<std::basic_string<Char>> ReadSized(Read read)
{
    usize size = FirstReadBytes;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The size comes from another driver, so the buffer is allocated where a refusal can be reported.
        auto buffer = TRY(PoolArray<Char>::Allocate(size / sizeof(Char) + 1));
        size = (buffer.size() - 1) * sizeof(Char);
        const EFI_STATUS status = read(buffer.data(), &size);
        if (status == EFI_BUFFER_TOO_SMALL && attempt == 0)
            continue;
        TRY(status);
        return std::basic_string<Char>(FieldText(std::span<const Char>(buffer.data(), buffer.size())));
    }
    return Error(EFI_BUFFER_TOO_SMALL);
}

Result<String> ReadString(HiiHandle package, StringId id, const std::string& language)
{
    EfiHiiStringProtocol* hii = services.string;
    return ReadSized<char16_t>([&](char16_t* buffer, usize* size) {
        return hii->GetString(hii, language.c_str(), package, id, buffer, size, nullptr);
    });
}

// Reading and storing strings needs the String protocol alone.
bool HiiStringReady()
{
    services.string = FindProtocol<EfiHiiStringProtocol>();
    return services.string != nullptr;
}

HiiHandle Resolve(HiiHandle package)
{
    return IsOwnStringsAlias(package) ? ownStrings : package;
}

// The languages in which a string of every language is stored, in the order of the language list.
std::vector<std::string> StoreLanguages()
{
    std::vector<std::string> languages;
    for (const LanguageEntry& entry : LanguageList())
        languages.push_back(entry.code);
    if (languages.empty())
        languages.emplace_back(EnglishLanguage);
    return languages;
}

}  // namespace

EFI_STATUS LocateHiiProtocols()
{
    // Looked up on every call, which costs little: a pointer kept from an earlier load of the image would be stale.
    services.font = TRY(LocateProtocol<EfiHiiFontProtocol>());
    services.database = TRY(LocateProtocol<EfiHiiDatabaseProtocol>());
    services.string = TRY(LocateProtocol<EfiHiiStringProtocol>());
    services.configRouting = TRY(LocateProtocol<EfiHiiConfigRoutingProtocol>());
    return EFI_SUCCESS;
}

const HiiServices& Hii()
{
    return services;
}

Result<EfiUnicodeCollationProtocol*> LocateUnicodeCollation()
{
    if (auto collation = LocateProtocol<EfiUnicodeCollationProtocol>())
        return collation;
    return static_cast<EfiUnicodeCollationProtocol*>(TRY(LocateInterface(EfiUnicodeCollationProtocol::OlderId)));
}

EFI_STATUS RegisterOwnStrings()
{
    // A new load of the driver speaks the language of the variables again, and holds nothing of an earlier one.
    SetCurrentLanguage({});
    LanguageList().clear();
    ownStrings = nullptr;
    void* list = nullptr;
    TRY(BootServices().OpenProtocol(ImageHandle(), &EfiHiiPackageListProtocol::Id, &list, ImageHandle(), nullptr,
                                    OpenAttributes::GetProtocol));
    EfiHiiDatabaseProtocol* database = TRY(LocateProtocol<EfiHiiDatabaseProtocol>());
    HiiHandle handle = nullptr;
    TRY(database->NewPackageList(database, static_cast<const EfiHiiPackageListHeader*>(list), nullptr, &handle));
    ownStrings = handle;
    return EFI_SUCCESS;
}

void UnregisterOwnStrings()
{
    if (!ownStrings)
        return;
    if (EfiHiiDatabaseProtocol* database = FindProtocol<EfiHiiDatabaseProtocol>())
        database->RemovePackageList(database, ownStrings);
    ownStrings = nullptr;
}

HiiHandle OwnStrings()
{
    return ownStrings;
}

bool IsOwnStringsAlias(HiiHandle handle)
{
    return handle == reinterpret_cast<HiiHandle>(~uintptr_t{0});
}

Result<std::string> GetSupportedLanguages(HiiHandle package)
{
    if (!HiiStringReady())
        return Error(EFI_NOT_FOUND);
    package = Resolve(package);
    EfiHiiStringProtocol* hii = services.string;
    std::string languages =
        TRY(ReadSized<char>([&](char* buffer, usize* size) { return hii->GetLanguages(hii, package, buffer, size); }));
    if (languages.empty())
        return Error(EFI_NOT_FOUND);
    return languages;
}

std::optional<String> FindHiiString(HiiHandle package, StringId id, std::string_view language)
{
    package = Resolve(package);
    if (!package || !HiiStringReady())
        return std::nullopt;
    const std::string wanted(language.empty() ? std::string_view(CurrentLanguage()) : language);
    const std::string supported = GetSupportedLanguages(package).value_or(std::string());

    // The best match of the wanted language, then English, then whichever language has the string.
    std::vector<std::string> tries;
    const auto add = [&tries](std::string_view code) {
        if (std::ranges::find(tries, code) == tries.end())
            tries.emplace_back(code);
    };
    if (const auto best = MatchBestLanguage(supported, {wanted, EnglishLanguage}))
        add(*best);
    add(EnglishLanguage);
    for (const std::string_view code : SplitLanguageCodes(supported))
        add(code);
    for (const std::string& code : tries) {
        if (auto text = ReadString(package, id, code))
            return *std::move(text);
    }
    return std::nullopt;
}

std::optional<String> FindHiiStringIn(HiiHandle package, StringId id, std::string_view language)
{
    package = Resolve(package);
    if (!package || !HiiStringReady())
        return std::nullopt;
    const auto best = MatchBestLanguage(GetSupportedLanguages(package).value_or(std::string()), {language});
    if (!best)
        return std::nullopt;
    auto text = ReadString(package, id, *best);
    return text ? std::optional(*std::move(text)) : std::nullopt;
}

String LoadHiiString(HiiHandle package, StringId id)
{
    return FindHiiString(package, id).value_or(String());
}

String LoadHiiString(StringId ownString)
{
    return LoadHiiString(ownStrings, ownString);
}

String LoadConsoleString(StringId ownString)
{
    String text = LoadHiiString(ownString);
    // The console draws with the firmware's font and the glyphs that our string package adds to it, so the font
    // decides: the console's own test of a string refuses letters that its screen draws, German umlauts among them.
    if (text.empty() || FirmwareFontDraws(text))
        return text;
    return FindHiiString(ownStrings, ownString, EnglishLanguage).value_or(std::move(text));
}

Result<StringId> StoreHiiString(HiiHandle package, StringId id, std::string_view language, const String& text)
{
    package = Resolve(package);
    if (!package || !HiiStringReady())
        return Error(EFI_NOT_FOUND);
    const std::string supported = TRY(GetSupportedLanguages(package));
    const std::optional<std::string> best = MatchBestLanguage(supported, {language});
    if (!best)
        return Error(EFI_INVALID_LANGUAGE);
    EfiHiiStringProtocol* hii = services.string;
    if (id == 0)
        TRY(hii->NewString(hii, package, &id, best->c_str(), nullptr, text.c_str(), nullptr));
    else
        TRY(hii->SetString(hii, package, id, best->c_str(), text.c_str(), nullptr));
    return id;
}

Result<StringId> NewStringAllLanguages(HiiHandle package, const String& text)
{
    const std::vector<std::string> languages = StoreLanguages();
    StringId id = TRY(StoreHiiString(package, 0, languages[0], text));
    usize createdIn = 0;
    // A language that refuses the id gets the string under a new one, which then has to be set in all the others.
    // There are at most as many new starts as languages: a package that keeps refusing keeps what is stored by then,
    // and the id of the last pass is the one that most languages have.
    usize restarts = 0;
    for (usize i = 1; i < languages.size();) {
        if (i == createdIn || StoreHiiString(package, id, languages[i], text)) {
            ++i;
            continue;
        }
        if (restarts == languages.size())
            break;
        const Result<StringId> created = StoreHiiString(package, 0, languages[i], text);
        if (!created)
            break;
        ++restarts;
        id = *created;
        createdIn = i;
        i = 0;
    }
    return id;
}

Result<StringId> SetStringAllLanguages(HiiHandle package, StringId id, const String& text)
{
    if (id == 0)
        return NewStringAllLanguages(package, text);
    for (const std::string& language : StoreLanguages()) {
        // An id that some language does not know is no use to the caller: the text gets a new one everywhere. A
        // language that the package lacks has nothing to set.
        const Result<StringId> stored = StoreHiiString(package, id, language, text);
        if (!stored && stored.error() != EFI_INVALID_LANGUAGE)
            return NewStringAllLanguages(package, text);
    }
    return id;
}
