#include "core/support/TitleStrings.h"

#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "strings/Common.h"

namespace {

// Formats the line within the room that the firmware's own formatting of it had: its length and ten characters.
template <typename... Args>
bool UpdateLine(StringId id, const std::string& language, const Args&... arguments)
{
    const auto line = FindHiiStringIn(OwnStrings(), id, language);
    if (!line)
        return false;
    const String text = FormatString(line->size() + 10, *line, arguments...);
    StoreHiiString(OwnStrings(), id, language, text);
    return true;
}

}  // namespace

void UpdateTitleStrings()
{
    for (const LanguageEntry& language : LanguageList()) {
        // A language without the lines ends the walk: the languages after it keep theirs.
        if (!UpdateLine(Str::VersionLine, language.code, MajorVersion, MinorVersion, BuildNumber, BuildYear))
            return;
        if (!UpdateLine(Str::TitleLine, language.code, BuildYear))
            return;
    }
}
