/*
 * Builds a string package at run time and publishes the identifiers of its texts together with the
 * size of each memory module. Every text is interned in one builder first, then the package is
 * built in the board's languages and registered, and the protocol goes out last with the package's
 * handle. The identifiers mean something only together with that package.
 */
#include "board/services/DynamicStrings.h"

#include <algorithm>
#include <array>
#include <span>

#include "board/FormTexts.h"
#include "board/forms/BoardForms.h"
#include "core/forms/builder/IfrBuilder.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "platform/DynamicString.h"
#include "platform/SpdData.h"
#include "uefi/HiiDatabase.h"

namespace {

constexpr Guid DynamicStringsPackageListGuid = "B0E4C7A2-3D61-4F9B-8E25-6A1C9D7F3B40"_guid;

// The slots in the order of the memory service's modules.
constexpr std::array<const char16_t*, 4> SlotLabels{u"DDR4_A1", u"DDR4_A2", u"DDR4_B1", u"DDR4_B2"};

constinit DynamicStringProtocol service{};

// The memory line holds its size, so it is formatted in each of the board's languages, in their order, before the
// package is built; the translator finds those while the package is built.
constinit std::span<const String> memoryLines{};

// Maps the finished memory line to its counterpart in another language. The first language's line
// is the key, as that is the text interned; all other texts, and languages not in the list, go to
// the board's own translations.
std::u16string_view TranslateDynamicText(std::u16string_view text, std::string_view language)
{
    const auto* found = std::ranges::find(BoardFormLanguages, language);
    if (!memoryLines.empty() && text == memoryLines.front() && found != std::end(BoardFormLanguages))
        return memoryLines[static_cast<usize>(found - std::begin(BoardFormLanguages))];
    return TranslateBoardText(text, language);
}

}  // namespace

EFI_STATUS InstallDynamicStrings()
{
    if (FindProtocol<DynamicStringProtocol>())
        return EFI_SUCCESS;
    const auto* memory = FindProtocol<SpdDataProtocol>();
    u32 totalMiB = 0;
    IfrBuilder texts;
    service.secondListCount = static_cast<u16>(SlotLabels.size());
    for (usize slot = 0; slot < SlotLabels.size(); ++slot) {
        service.secondList[slot] = texts.Intern(IfrText(std::u16string_view(SlotLabels[slot])));
        // Without the memory service every slot reads 0 and the total is 0, but the labels are
        // still published.
        const u16 size = memory ? memory->moduleSizes[slot] : 0;
        service.slotValues[slot] = size;
        totalMiB += size;
    }
    constexpr StringView memoryLine = u"Total Memory: %d MB (DDR4)";
    std::array<String, std::size(BoardFormLanguages)> totals;
    for (usize language = 0; language < totals.size(); ++language) {
        const StringView translated = TranslateBoardText(memoryLine, BoardFormLanguages[language]);
        // The number goes in after translation, because the translations are keyed by the text
        // with its %d. Modules of 8192 and 8192 give "Total Memory: 16384 MB (DDR4)"; a language
        // without a translation gets the English line.
        totals[language] = FormatString(translated.empty() ? memoryLine : translated, totalMiB);
    }
    service.firstListCount = 1;
    service.firstList = texts.Intern(IfrText(StringView(totals.front())));
    // The last candidate that has a text of its own is the system tile's second line.
    service.systemLineCandidates = {texts.Intern(u"Platform Controller Hub: B760"), texts.Intern(u"%s"),
                                    texts.Intern(u"Firmware: P1.20, Secure Flash")};
    service.profileDescriptions = {texts.Intern(u"DDR4-3300 16-18-18-38 1.35V"),
                                   texts.Intern(u"DDR4-3600 18-22-22-42 1.40V")};
    // The span points into a local array, so it is set just for the build and cleared before the
    // error check, which leaves no dangling pointer on either path.
    memoryLines = totals;
    const auto list = texts.PackageList(DynamicStringsPackageListGuid, BoardFormLanguages, TranslateDynamicText);
    memoryLines = {};
    if (!list)
        return list.error();
    TRY(LocateHiiProtocols());
    HiiHandle package = nullptr;
    TRY(Hii().database->NewPackageList(Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list->data()),
                                       nullptr, &package));
    service.package = package;
    return StatusOf(InstallProtocol(service));
}
