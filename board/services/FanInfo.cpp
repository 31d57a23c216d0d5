/*
 * Describes the six fan headers by joining a fixed table with names interned at run time, and
 * publishes the result as a protocol. The descriptors and the service are static because callers
 * receive pointers into them. InstallFanInfo fills the descriptors while it interns the names,
 * then builds and registers the package, and publishes last, so a failure on the way leaves
 * nothing published.
 */
#include "board/services/FanInfo.h"

#include <array>

#include "SetupVariable.h"
#include "board/FormTexts.h"
#include "board/forms/BoardForms.h"
#include "core/forms/builder/IfrBuilder.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "platform/FanInfo.h"
#include "uefi/HiiDatabase.h"

namespace {

constexpr Guid FanNamesPackageListGuid = "5E3A9C21-7B4D-4F8E-A6C2-19D0B3E4F5A7"_guid;

// Below these a fan stalls, and the processor's fans should never stop.
constexpr std::array<u16, 21> CpuFanExcludedDuties{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,         10,
                                                   11, 12, 13, 14, 15, 16, 17, 18, 19, FanListEnd};
// Each exclusion list ends with FanListEnd, since the descriptor carries a bare pointer without a
// length. An entry added after the end mark would not belong to the list.
constexpr std::array<u16, 11> SystemFanExcludedDuties{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, FanListEnd};
// The processor's sensor reads nothing sensible below room temperature.
constexpr std::array<u16, 16> CpuFanExcludedTemperatures{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, FanListEnd};
// A list with just its end mark stands for no exclusions, so the descriptor's pointer is not null.
constexpr std::array<u16, 1> NothingExcluded{FanListEnd};

// Each curve has five temperatures but four duties. The duties stay clear of the excluded ones:
// the lowest here is 20, where the exclusions end at 19, and the lowest for system fans is 10,
// where they end at 9. Change a curve and its exclusions together.
constexpr std::array<FanPresetCurve, FanPresetCount> CpuFanPresets{{
    {.temperatures = {40, 50, 60, 70, 80}, .duties = {20, 30, 45, 65}},
    {.temperatures = {35, 45, 55, 65, 75}, .duties = {30, 40, 55, 75}},
    {.temperatures = {30, 40, 50, 60, 70}, .duties = {40, 55, 70, 85}},
}};
constexpr std::array<FanPresetCurve, FanPresetCount> SystemFanPresets{{
    {.temperatures = {35, 45, 55, 65, 75}, .duties = {10, 20, 35, 55}},
    {.temperatures = {30, 40, 50, 60, 70}, .duties = {20, 35, 50, 70}},
    {.temperatures = {25, 35, 45, 55, 65}, .duties = {35, 50, 65, 80}},
}};

struct FanHeader {
    const char16_t* name;
    u8 sourceCount;
    // Chooses the processor's set of exclusions and presets over the system fans' set. The pump
    // header has it too.
    bool cpuFan;
    u16 maxTemperature;
};

// In the order of their blocks in "Setup", named as the Monitor tab names them. The second block is the pump header,
// which the board wires as the hardware monitor's sixth fan.
constexpr std::array<FanHeader, FanHeaderCount> Headers{{
    {u"CPU Fan", 1, true, 95},
    {u"Pump Fan", 2, true, 95},
    {u"Chassis Fan 1", 2, false, 100},
    {u"Chassis Fan 2", 2, false, 100},
    {u"Chassis Fan 3", 2, false, 100},
    {u"Chassis Fan 4", 0, false, 100},
}};

constinit std::array<FanDescriptor, FanHeaderCount> descriptors{};
constinit FanInfoProtocol service{};

// Gives the same array that the service's own fields name; both outputs are required.
EFI_STATUS EFIAPI GetFanList(u8* count, const FanDescriptor** list)
{
    if (!count || !list)
        return EFI_INVALID_PARAMETER;
    *count = static_cast<u8>(descriptors.size());
    *list = descriptors.data();
    return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS InstallFanInfo()
{
    if (FindProtocol<FanInfoProtocol>())
        return EFI_SUCCESS;
    // The names live in a package of the service's own, as another driver's would, in each language of the forms.
    IfrBuilder names;
    const StringId common = names.Intern(u"Fan");
    // The index ties three things together: the header's row, its descriptor and its block in the
    // setup variable. Row 2, "Chassis Fan 1", gets the offset of fans plus two times the size of
    // FanSettings, so reordering the rows would attach a fan to another fan's settings.
    for (usize i = 0; i < Headers.size(); ++i) {
        const FanHeader& header = Headers[i];
        descriptors[i] = FanDescriptor{
            .nameId = names.Intern(IfrText(std::u16string_view(header.name))),
            .sourceCount = header.sourceCount,
            .excludedTemperatures = header.cpuFan ? CpuFanExcludedTemperatures.data() : NothingExcluded.data(),
            .excludedDuties = header.cpuFan ? CpuFanExcludedDuties.data() : SystemFanExcludedDuties.data(),
            .maxTemperature = header.maxTemperature,
            .minTemperatureP5 = 60,
            .presets = header.cpuFan ? CpuFanPresets.data() : SystemFanPresets.data(),
            .setupOffset = static_cast<u16>(offsetof(SetupVariable, fans) + i * sizeof(FanSettings)),
        };
    }
    // All names must be interned by now, as the package holds what the builder has at this point.
    const auto list = TRY(names.PackageList(FanNamesPackageListGuid, BoardFormLanguages, TranslateBoardText));
    TRY(LocateHiiProtocols());
    HiiHandle package = nullptr;
    TRY(Hii().database->NewPackageList(Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list.data()),
                                       nullptr, &package));
    service = {.commonNameId = common,
               .names = package,
               .fanCount = static_cast<u8>(descriptors.size()),
               .fans = descriptors.data(),
               .GetFanList = GetFanList};
    return StatusOf(InstallProtocol(service));
}
