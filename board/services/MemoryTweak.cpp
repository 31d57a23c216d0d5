#include "board/services/MemoryTweak.h"

#include <algorithm>
#include <array>
#include <string>

#include "board/FormTexts.h"
#include "board/forms/BoardForms.h"
#include "core/support/Nvram.h"
#include "core/support/Protocols.h"
#include "core/support/Strings.h"
#include "platform/MemoryTweak.h"

namespace {

constexpr usize SlotCount = 4;

constexpr std::array<const char16_t*, SlotCount> SlotNames{u"DIMM A1", u"DIMM A2", u"DIMM B1", u"DIMM B2"};
// The machine's two modules sit in the first slot of each channel, as the board's memory description says.
constexpr std::array<bool, SlotCount> SlotPresent{true, false, true, false};

// The timings go by their standard abbreviations in every language; speed and voltage are named in the language
// that setup shows (NamesInLanguage).
constexpr std::array<const char16_t*, DramTimingColumns> ColumnNames{
    u"DRAM Frequency", u"DRAM Voltage", u"tCL", u"tRCD", u"tRP", u"tRAS", u"tRFC", u"tRRD_S", u"tRRD_L", u"tWR"};
constexpr std::array<const char16_t*, DramTimingRows> RowNames{u"JEDEC 1", u"JEDEC 2", u"JEDEC 3", u"XMP 1", u"XMP 2"};

struct TimingSet {
    std::array<u16, DramTimingColumns> values;
    std::array<const char16_t*, DramTimingColumns> texts;
};

// Speed in MT/s and voltage in units of 10 mV, then the timings in clocks.
constexpr std::array<TimingSet, DramTimingRows> TimingSets{{
    {{2133, 120, 15, 15, 15, 36, 374, 4, 6, 16},
     {u"2133", u"1.20 V", u"15", u"15", u"15", u"36", u"374", u"4", u"6", u"16"}},
    {{2400, 120, 17, 17, 17, 39, 420, 4, 6, 18},
     {u"2400", u"1.20 V", u"17", u"17", u"17", u"39", u"420", u"4", u"6", u"18"}},
    {{2666, 120, 19, 19, 19, 43, 467, 4, 7, 20},
     {u"2666", u"1.20 V", u"19", u"19", u"19", u"43", u"467", u"4", u"7", u"20"}},
    {{3000, 135, 16, 18, 18, 38, 525, 5, 8, 23},
     {u"3000", u"1.35 V", u"16", u"18", u"18", u"38", u"525", u"5", u"8", u"23"}},
    {{3200, 135, 16, 18, 18, 36, 560, 6, 8, 24},
     {u"3200", u"1.35 V", u"16", u"18", u"18", u"36", u"560", u"6", u"8", u"24"}},
}};

// The module of the first channel has one extended profile, that of the second has two.
constexpr std::array<std::array<u8, DramTimingRows>, SlotCount> RowsOffered{{
    {1, 1, 1, 1, 0},
    {0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0},
}};

constexpr std::array<const char16_t*, DramModuleInfoTexts> ModuleInfo{
    u"DDR4", u"512 MB", u"Vexa Memory", u"PC4-21300 (1333 MHz)", u"", u"", u"14/2026", u"XMP 2.0"};

struct MemoryTweakService {
    MemoryTweakProtocol protocol;
    std::array<MemoryTweakGroup, SlotCount> groups;
    std::array<DramTimingData, SlotCount> timings;
    std::array<std::array<u8, DramSpdBlockSize>, SlotCount> spd;
};

constinit MemoryTweakService service{};

// The form texts are literals, so a translation's view ends in a NUL as the interface's names must.
const char16_t* InLanguage(const char16_t* english, std::string_view language)
{
    const std::u16string_view translated = TranslateBoardText(english, language);
    return translated.empty() ? english : translated.data();
}

// "PlatformLang" is read afresh each time: setup stores a language as soon as the user picks it.
void NamesInLanguage()
{
    const Result<Buffer> stored = ReadVariableAlloc(Nv::PlatformLang);
    const std::string language(stored ? AsciiFromBytes(stored->AsBytes()) : std::string_view());
    for (DramTimingData& data : service.timings)
        std::ranges::transform(ColumnNames, data.columnNames.begin(),
                               [&](const char16_t* name) { return InLanguage(name, language); });
}

// The tweaker calls it each time before it reads the names.
EFI_STATUS EFIAPI Refresh()
{
    NamesInLanguage();
    return EFI_SUCCESS;
}

void FillSlot(usize slot)
{
    DramTimingData& data = service.timings[slot];
    for (usize row = 0; row < DramTimingRows; ++row) {
        data.rowAvailable[row] = RowsOffered[slot][row];
        data.rowNames[row] = RowNames[row];
        for (usize column = 0; column < DramTimingColumns; ++column) {
            DramTimingCell& cell = data.cells[row][column];
            cell.value = TimingSets[row].values[column];
            const std::u16string_view text = TimingSets[row].texts[column];
            std::ranges::copy(text.substr(0, DramCellTextLength - 1), cell.text.begin());
        }
    }
    std::ranges::copy(ModuleInfo, data.info.begin());
    // The head of a DDR4 module's SPD: bytes used, revision, type, module type and density.
    std::ranges::copy(std::array<u8, 5>{0x23, 0x11, 0x0C, 0x02, 0x85}, service.spd[slot].begin());
    service.groups[slot] = MemoryTweakGroup{.type = DramType::Ddr4,
                                            .spd = service.spd[slot].data(),
                                            .present = SlotPresent[slot],
                                            .timings = &data,
                                            .name = SlotNames[slot]};
}

}  // namespace

EFI_STATUS InstallMemoryTweak()
{
    if (FindProtocol<MemoryTweakProtocol>())
        return EFI_SUCCESS;
    for (usize slot = 0; slot < SlotCount; ++slot)
        FillSlot(slot);
    NamesInLanguage();
    service.protocol = {.groups = service.groups.data(),
                        .Refresh = Refresh,
                        .groupCount = SlotCount,
                        .rowCount = DramTimingRows,
                        .columnCount = DramTimingColumns};
    return StatusOf(InstallProtocol(service.protocol));
}
