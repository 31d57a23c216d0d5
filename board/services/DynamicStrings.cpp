#include "board/services/DynamicStrings.h"

#include <array>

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
        const u16 size = memory ? memory->moduleSizes[slot] : 0;
        service.slotValues[slot] = size;
        totalMiB += size;
    }
    const String total = FormatString(u"Total Memory: %d MB (DDR4)", totalMiB);
    service.firstListCount = 1;
    service.firstList = texts.Intern(IfrText(StringView(total)));
    // The last candidate that has a text of its own is the system tile's second line.
    service.systemLineCandidates = {texts.Intern(u"Platform Controller Hub: B760"), texts.Intern(u"%s"),
                                    texts.Intern(u"Firmware: P1.20, Secure Flash")};
    service.profileDescriptions = {texts.Intern(u"DDR4-3300 16-18-18-38 1.35V"),
                                   texts.Intern(u"DDR4-3600 18-22-22-42 1.40V")};
    const auto list = TRY(texts.PackageList(DynamicStringsPackageListGuid));
    TRY(LocateHiiProtocols());
    HiiHandle package = nullptr;
    TRY(Hii().database->NewPackageList(Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list.data()),
                                       nullptr, &package));
    service.package = package;
    return StatusOf(InstallProtocol(service));
}
