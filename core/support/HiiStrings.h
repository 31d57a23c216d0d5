// The texts in the HII database: our own string package and those of other drivers' forms.
#pragma once

#include "Result.h"
#include "core/support/Strings.h"

struct EfiHiiConfigRoutingProtocol;
struct EfiHiiDatabaseProtocol;
struct EfiHiiFontProtocol;
struct EfiHiiStringProtocol;
struct EfiUnicodeCollationProtocol;

struct HiiServices {
    EfiHiiFontProtocol* font = nullptr;
    EfiHiiDatabaseProtocol* database = nullptr;
    EfiHiiStringProtocol* string = nullptr;
    EfiHiiConfigRoutingProtocol* configRouting = nullptr;
};

// The driver does not start without them, so past its entry all of Hii() are there.
EFI_STATUS LocateHiiProtocols();
const HiiServices& Hii();

Result<EfiUnicodeCollationProtocol*> LocateUnicodeCollation();

// Registers the string package that the image carries as its resource. Without it our own texts are empty.
EFI_STATUS RegisterOwnStrings();
void UnregisterOwnStrings();
// Null while the package is not registered.
HiiHandle OwnStrings();
// Callers from outside name our package by a handle of all ones.
bool IsOwnStringsAlias(HiiHandle handle);

inline constexpr StringId NoString = 0xFFFF;

// The string in `language` (the current one when empty), else in English, else in any language that has it.
std::optional<String> FindHiiString(HiiHandle package, StringId id, std::string_view language = {});
// Only in the package's best match for `language`: nothing when that language lacks the string.
std::optional<String> FindHiiStringIn(HiiHandle package, StringId id, std::string_view language);

// In the current language; empty when there is no such string.
String LoadHiiString(HiiHandle package, StringId id);
String LoadHiiString(StringId ownString);
// For the text console: our string in the current language when the firmware's font, with the glyphs of our string
// package, draws each of its characters, else in English.
String LoadConsoleString(StringId ownString);

// Replaces a string in the package's best match for `language`, or adds one when `id` is 0. Returns its id.
Result<StringId> StoreHiiString(HiiHandle package, StringId id, std::string_view language, const String& text);

// Adds a string with the same text in every language of the language list. Ids are never given back: reuse them.
Result<StringId> NewStringAllLanguages(HiiHandle package, const String& text);
// Stores the text under `id` in every language of the list. When `id` is 0, or some language does not have it, the
// text gets a new id, which is returned: keep it.
Result<StringId> SetStringAllLanguages(HiiHandle package, StringId id, const String& text);

// The package's languages, separated by ';'.
Result<std::string> GetSupportedLanguages(HiiHandle package);
