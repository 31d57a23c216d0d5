#include "core/support/Languages.h"

#include "core/support/HiiStrings.h"
#include "core/support/Nvram.h"
#include "strings/Common.h"

namespace {

std::string& StoredLanguage()
{
    static std::string language;
    return language;
}

// A variable that holds ASCII text, up to its terminator; empty when it is absent.
std::string ReadAsciiVariable(const NvVariable& variable)
{
    const Result<Buffer> value = ReadVariableAlloc(variable);
    return value ? std::string(AsciiFromBytes(value->AsBytes())) : std::string();
}

}  // namespace

std::vector<LanguageEntry>& LanguageList()
{
    static std::vector<LanguageEntry> list;
    return list;
}

void BuildLanguageList()
{
    std::vector<LanguageEntry>& list = LanguageList();
    list.clear();
    std::string codes = ReadAsciiVariable(Nv::PlatformLangCodes);
    if (codes.empty())
        codes = ReadAsciiVariable(Nv::PlatformLang);
    if (codes.empty())
        codes = EnglishLanguage;

    // Choosing an empty code would store an empty "PlatformLang", so the list has none.
    for (const std::string_view code : SplitLanguageCodes(codes))
        list.push_back({std::string(code), {}, NoString});

    // Every code is in the list before the first name is stored, because storing a name uses the whole list.
    for (LanguageEntry& entry : list) {
        entry.name = FindHiiString(OwnStrings(), Str::LanguageName, entry.code).value_or(String());
        entry.nameId = NewStringAllLanguages(OwnStrings(), entry.name).value_or(NoString);
    }
}

std::vector<std::string_view> SplitLanguageCodes(std::string_view list)
{
    std::vector<std::string_view> codes;
    for (usize at = 0; at <= list.size();) {
        const usize end = std::min(list.find(';', at), list.size());
        if (end > at)
            codes.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return codes;
}

const std::string& CurrentLanguage()
{
    std::string& language = StoredLanguage();
    if (language.empty()) {
        // Without the variable no string would be found in any language, so setup speaks English until it is set.
        language = ReadAsciiVariable(Nv::PlatformLang);
        if (language.empty())
            language = EnglishLanguage;
    }
    return language;
}

void SetCurrentLanguage(std::string_view code)
{
    StoredLanguage() = code;
}

std::optional<std::string> MatchBestLanguage(std::string_view supported, std::initializer_list<std::string_view> wanted,
                                             LanguageCodes codes)
{
    constexpr usize Iso639Length = 3;
    for (std::string_view language : wanted) {
        if (codes == LanguageCodes::Iso639) {
            // The codes stand back to back, three letters each.
            language = language.substr(0, Iso639Length);
            for (usize at = 0; !language.empty() && at + Iso639Length <= supported.size(); at += Iso639Length) {
                if (supported.substr(at, language.size()) == language)
                    return std::string(supported.substr(at, Iso639Length));
            }
            continue;
        }
        language = language.substr(0, language.find(';'));
        while (!language.empty()) {
            for (const std::string_view code : SplitLanguageCodes(supported)) {
                if (code.starts_with(language))
                    return std::string(code);
            }
            const usize dash = language.rfind('-');
            language = language.substr(0, dash == std::string_view::npos ? 0 : dash);
        }
    }
    return std::nullopt;
}
