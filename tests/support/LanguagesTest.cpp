#include <gtest/gtest.h>

#include "core/support/Languages.h"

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

}  // namespace
