#include <gtest/gtest.h>

#include "core/support/Languages.h"
#include "core/support/Scoped.h"
#include "tests/firmware/Machine.h"

namespace {

TEST(Languages, MatchBestLanguageShortensACodeUntilOneBeginsWithIt)
{
    const struct {
        std::string_view supported;
        std::initializer_list<std::string_view> wanted;
        std::optional<std::string> match;
    } cases[] = {
        {"de-DE;en", {"en-US"}, "en"},
        {"de-DE;fr-FR", {"en-US"}, std::nullopt},
        {"en-US;fr-FR", {"fr"}, "fr-FR"},
        {"en-US", {"en-GB"}, "en-US"},
        {"en-US", {"de"}, std::nullopt},
        {"en-US;;de-DE", {"de-DE-1996"}, "de-DE"},
        {"de-DE;en-US", {"en-US", "de-DE"}, "en-US"},  // The wanted codes are tried in their order.
        {"de-DE;en-US", {"xx", "de-DE"}, "de-DE"},
        {"de-DE;en-US", {"en-US;de-DE"}, "en-US"},  // Only the first code of a list is wanted.
        {"en-US", {""}, std::nullopt},
        {"", {"en-US"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchBestLanguage(c.supported, c.wanted), c.match) << c.supported << " for " << *c.wanted.begin();
}

TEST(Languages, Iso639CodesStandBackToBackAndAreNotShortened)
{
    EXPECT_EQ(MatchBestLanguage("engfraspa", {"fra"}, LanguageCodes::Iso639), "fra");
    EXPECT_EQ(MatchBestLanguage("engfra", {"fr"}, LanguageCodes::Iso639), "fra");
    EXPECT_EQ(MatchBestLanguage("engfra", {"deu", "eng"}, LanguageCodes::Iso639), "eng");
    EXPECT_EQ(MatchBestLanguage("engfra", {"fra-FR"}, LanguageCodes::Iso639), "fra");
    EXPECT_EQ(MatchBestLanguage("engfr", {"fr"}, LanguageCodes::Iso639), std::nullopt);
    EXPECT_EQ(MatchBestLanguage("engfra", {"deu"}, LanguageCodes::Iso639), std::nullopt);
}

std::span<const u8> Text(std::string_view text)
{
    return {reinterpret_cast<const u8*>(text.data()), text.size()};
}

TEST(Languages, TheCurrentLanguageIsReadOnceAndIsEnglishWithoutTheVariable)
{
    Machine machine;
    machine.Nvram().Remove(u"PlatformLang");
    machine.Attach();
    SetCurrentLanguage({});
    const ScopeExit forget([] { SetCurrentLanguage({}); });

    EXPECT_EQ(CurrentLanguage(), "en-US");
    machine.Nvram().Write(u"PlatformLang", Text(std::string_view("ja-JP\0xx", 8)));
    EXPECT_EQ(CurrentLanguage(), "en-US") << "kept until it is set";
    SetCurrentLanguage({});
    EXPECT_EQ(CurrentLanguage(), "ja-JP");
    SetCurrentLanguage("de-DE");
    EXPECT_EQ(CurrentLanguage(), "de-DE");

    // Far more than a language code, as any program of the operating system may write it.
    const std::string longer(300, 'x');
    machine.Nvram().Write(u"PlatformLang", Text(longer));
    SetCurrentLanguage({});
    EXPECT_EQ(CurrentLanguage(), longer);
}

}  // namespace
