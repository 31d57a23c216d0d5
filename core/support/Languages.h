// The languages that setup offers, the one it speaks now, and matching of language codes.
#pragma once

#include <initializer_list>
#include <vector>

#include "core/support/Strings.h"

inline constexpr std::string_view EnglishLanguage = "en-US";

struct LanguageEntry {
    std::string code;
    String name;      // In the language itself.
    StringId nameId;  // A string of our package that gives this name whatever the current language.
};

// Builds the list from "PlatformLangCodes". The value of the language question is an index into it.
void BuildLanguageList();
std::vector<LanguageEntry>& LanguageList();

// "PlatformLang" as it was first read, English without it, until it is set.
const std::string& CurrentLanguage();
// An empty code makes the next use read "PlatformLang" again.
void SetCurrentLanguage(std::string_view code);

// The codes of a list separated by ';'. An empty code between two separators names no language and is left out.
std::vector<std::string_view> SplitLanguageCodes(std::string_view list);

enum class LanguageCodes { Rfc4646, Iso639 };

// The first code of `supported` that begins with one of `wanted`, which are tried in order. An RFC 4646 code that
// finds no match is shortened at its last '-' and tried again.
std::optional<std::string> MatchBestLanguage(std::string_view supported, std::initializer_list<std::string_view> wanted,
                                             LanguageCodes codes = LanguageCodes::Rfc4646);
