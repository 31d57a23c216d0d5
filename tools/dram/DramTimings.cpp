#include "tools/dram/DramTimings.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "SetupVariable.h"
#include "core/forms/CallbackContext.h"
#include "core/setup/FormBrowser.h"
#include "core/support/Protocols.h"

namespace {

// Longer names than this are the service's fault, not text to show.
constexpr usize NameLimit = 64;

// How a marked value becomes what the board takes.
enum class DramRule : u8 {
    Clamp,
    Speed,             // NormalizeDramSpeed.
    Tenfold,           // The service gives the voltage in 10 mV, the board takes mV.
    CommandRate,       // 1T or 2T; anything above is 2T.
    WriteRecoveryDdr3  // DDR3 has no odd write recovery above 8: an odd one takes the next even.
};

// Where a parameter goes in "Setup", and how its value is held to what the board takes.
struct DramField {
    u16 offset;
    u8 width;
    DramRule rule;
    u16 low = 0;
    u16 high = 0;
};

constexpr DramField Store(usize offset, usize width, DramRule rule)
{
    return {static_cast<u16>(offset), static_cast<u8>(width), rule};
}

constexpr DramField Clamp(usize offset, usize width, u16 low, u16 high, DramRule rule = DramRule::Clamp)
{
    return {static_cast<u16>(offset), static_cast<u8>(width), rule, low, high};
}

#define SETUP_FIELD(name) offsetof(SetupVariable, name), sizeof(SetupVariable::name)

// For each parameter, its field on a DDR3 board and on a DDR4 one. The parameters at 3 and 4 share one field: the
// later wins.
struct DramColumnFields {
    DramField ddr3;
    DramField ddr4;
};

constexpr DramColumnFields Both(DramField field)
{
    return {field, field};
}

constexpr std::array<DramColumnFields, DramTimingColumns> ColumnFields{{
    Both(Store(SETUP_FIELD(dramSpeed), DramRule::Speed)),
    Both(Store(SETUP_FIELD(dramVoltage), DramRule::Tenfold)),
    Both(Clamp(SETUP_FIELD(dramCasLatency), 4, 31)),
    Both(Clamp(SETUP_FIELD(dramRasPrecharge), 8, 63)),
    Both(Clamp(SETUP_FIELD(dramRasPrecharge), 8, 63)),
    Both(Clamp(SETUP_FIELD(dramRasActiveTime), 28, 64)),
    {Store(SETUP_FIELD(dramCommandRateDdr3), DramRule::CommandRate), Clamp(SETUP_FIELD(dramRefreshCycle), 15, 1023)},
    {Clamp(SETUP_FIELD(dramWriteRecoveryDdr3), 5, 16, DramRule::WriteRecoveryDdr3),
     Clamp(SETUP_FIELD(dramRowToRowShort), 4, 15)},
    {Clamp(SETUP_FIELD(dramRefreshCycle), 15, 1023), Clamp(SETUP_FIELD(dramRowToRowLong), 4, 15)},
    {Clamp(SETUP_FIELD(dramRowToRowDdr3), 4, 15), Clamp(SETUP_FIELD(dramWriteRecoveryDdr4), 10, 63)},
}};

#undef SETUP_FIELD

// The field of a parameter on a board of that memory type; none for another type.
const DramField* FieldOf(usize column, DramType type)
{
    if (column >= ColumnFields.size())
        return nullptr;
    switch (type) {
    case DramType::Ddr3:
        return &ColumnFields[column].ddr3;
    case DramType::Ddr4:
        return &ColumnFields[column].ddr4;
    default:
        return nullptr;
    }
}

u16 ValueToStore(const DramField& field, u16 value)
{
    switch (field.rule) {
    case DramRule::Speed:
        return NormalizeDramSpeed(value);
    case DramRule::Tenfold:
        return static_cast<u16>(value * 10);
    case DramRule::CommandRate:
        return value > 2 ? 2 : value;
    case DramRule::WriteRecoveryDdr3:
        if (value == 9 || value == 11 || value == 13 || value == 15)
            ++value;
        return std::clamp(value, field.low, field.high);
    case DramRule::Clamp:
        break;
    }
    return std::clamp(value, field.low, field.high);
}

void StoreField(std::span<u8> setup, const DramField& field, u16 value)
{
    const u16 stored = ValueToStore(field, value);
    if (field.width == 1)
        setup[field.offset] = static_cast<u8>(stored);
    else
        std::memcpy(&setup[field.offset], &stored, sizeof(stored));
}

}  // namespace

String BoundedServiceText(const char16_t* text, usize limit)
{
    String copy;
    for (usize i = 0; text && i < limit && text[i] != u'\0'; ++i)
        copy.push_back(text[i]);
    return copy;
}

EFI_STATUS DramTimingTable::Load(u16 pageId)
{
    auto* memory = TRY(LocateProtocol<MemoryTweakProtocol>());
    if (!memory->Refresh)
        return EFI_UNSUPPORTED;
    TRY(memory->Refresh());
    // A service that claims more than the layout holds is read as far as it goes.
    rowCount_ = std::min<u16>(memory->rowCount, DramTimingRows);
    columnCount_ = std::min<u16>(memory->columnCount, DramTimingColumns);
    const u16 groupCount = memory->groups ? memory->groupCount : 0;
    rowNames.assign(rowCount_, String());
    columnNames.assign(columnCount_, String());
    groups.assign(groupCount, DramGroupRecord());
    tabs.clear();
    selections.assign(columnCount_, DramTimingSelection());

    for (u16 g = 0; g < groupCount; ++g) {
        const MemoryTweakGroup& descriptor = memory->groups[g];
        DramGroupRecord& record = groups[g];
        record.groupIndex = g;
        if (descriptor.present == 0 || !descriptor.timings)
            continue;
        record.present = true;
        const DramTimingData& data = *descriptor.timings;
        // Every slot names the same sets and parameters; the last one's names stand.
        for (u16 r = 0; r < rowCount_; ++r)
            rowNames[r] = BoundedServiceText(data.rowNames[r], NameLimit);
        for (u16 c = 0; c < columnCount_; ++c)
            columnNames[c] = BoundedServiceText(data.columnNames[c], NameLimit);
        for (usize i = 0; i < DramModuleInfoTexts; ++i)
            record.info[i] = BoundedServiceText(data.info[i], NameLimit);
        for (u16 r = 0; r < rowCount_; ++r) {
            DramRowRecord& row = record.rows[r];
            row.available = data.rowAvailable[r] != 0;
            for (u16 c = 0; c < columnCount_; ++c) {
                row.texts[c] = BoundedServiceText(data.cells[r][c].text.data(), DramCellTextLength);
                row.values[c] = data.cells[r][c].value;
            }
        }
        tabs.push_back({.groupIndex = g, .name = BoundedServiceText(descriptor.name, NameLimit)});
    }

    // The service learns which slot is being tuned through its working block.
    const u16 opened = pageId & 0xFF;
    if (opened >= groupCount || !memory->groups[opened].spd || !memory->groups[opened].timings)
        return EFI_SUCCESS;
    if (!memory->working) {
        auto* block = static_cast<DramWorkingBlock*>(AllocZeroedPool(sizeof(DramWorkingBlock)));
        if (!block)
            return EFI_SUCCESS;
        memory->working = block;
    }
    DramWorkingBlock& working = *memory->working;
    if (!working.spd && !(working.spd = static_cast<u8*>(AllocZeroedPool(DramSpdBlockSize))))
        return EFI_SUCCESS;
    std::memcpy(working.spd, memory->groups[opened].spd, DramSpdBlockSize);
    working.cells = memory->groups[opened].timings->cells;
    working.cleared.fill(0);
    return EFI_SUCCESS;
}

bool DramTimingTable::RowAvailable(u16 group, u16 row) const
{
    return group < groups.size() && groups[group].present && row < rowCount_ && groups[group].rows[row].available;
}

const String& DramTimingTable::CellText(u16 group, u16 row, u16 column) const
{
    static const String none;
    if (group >= groups.size() || row >= rowCount_ || column >= columnCount_)
        return none;
    return groups[group].rows[row].texts[column];
}

void DramTimingTable::Mark(u16 group, bool marked, u16 row, u16 column)
{
    if (column >= selections.size())
        return;
    // A set that the slot does not offer is not on the screen: it takes no mark, so nothing unseen reaches "Setup".
    if (marked && !RowAvailable(group, row))
        return;
    selections[column] = marked ? DramTimingSelection{.marked = true,
                                                      .group = group,
                                                      .row = row,
                                                      .column = column,
                                                      .value = groups[group].rows[row].values[column]}
                                : DramTimingSelection();
}

void DramTimingTable::Toggle(u16 group, u16 row, u16 column)
{
    if (column >= selections.size())
        return;
    const DramTimingSelection& mark = selections[column];
    if (mark.row == row && mark.marked && mark.group == group)
        Mark(group, false, row, column);
    else
        Mark(group, true, row, column);
}

void DramTimingTable::MarkRow(u16 group, u16 row)
{
    // Unmarked only when every parameter is marked in this slot, all in this very row.
    const bool allHere = !selections.empty() && std::ranges::all_of(selections, [&](const DramTimingSelection& mark) {
        return mark.marked && mark.group == group && mark.row == row && RowAvailable(group, mark.row);
    });
    for (u16 c = 0; c < columnCount_; ++c)
        Mark(group, !allHere, row, c);
}

usize DramTimingTable::MarkCount() const
{
    return static_cast<usize>(std::ranges::count_if(selections, &DramTimingSelection::marked));
}

String BuildDramConfirmationText(const DramTimingTable& table)
{
    String text = u"\nUpdate the memory timing value : \n\n\n";
    for (u16 c = 0; c < table.selections.size(); ++c) {
        const DramTimingSelection& mark = table.selections[c];
        if (!mark.marked)
            continue;
        text += u"              >>> ";
        text += table.columnNames[c];
        text += u" = ";
        text += table.CellText(mark.group, mark.row, c);
        text += u"\n";
    }
    text += u"             Press Ok key to update.\n";
    return text;
}

EFI_STATUS ApplyDramTimingsToSetup(std::span<const DramTimingSelection> selections)
{
    Buffer setup;
    {
        const DriverCallFlag open(DriverCalls().callbackAllowed);
        setup = TRY(ReadBrowserVariable(SetupVariableGuid, u"Setup"));
    }
    if (setup.size() != sizeof(SetupVariable))
        return EFI_BAD_BUFFER_SIZE;
    const auto* memory = TRY(LocateProtocol<MemoryTweakProtocol>());
    const u16 rows = std::min<u16>(memory->rowCount, DramTimingRows);
    for (usize c = 0; c < selections.size() && c < DramTimingColumns; ++c) {
        const DramTimingSelection& mark = selections[c];
        if (!mark.marked || !memory->groups || mark.group >= memory->groupCount || mark.row >= rows)
            continue;
        const MemoryTweakGroup& group = memory->groups[mark.group];
        if (!group.timings)
            continue;
        // The value is the service's as it is now, as the tweaker's copy was taken from it.
        const u16 value = group.timings->cells[mark.row][c].value;
        if (const DramField* field = FieldOf(c, group.type))
            StoreField(setup, *field, value);
    }
    const DriverCallFlag open(DriverCalls().callbackAllowed);
    return WriteBrowserVariable(setup.AsBytes(), SetupVariableGuid, u"Setup");
}

u16 NormalizeDramSpeed(u16 mhz)
{
    switch (mhz) {
    case 1066:
    case 1466:
    case 1866:
    case 2266:
    case 2666:
    case 3066:
    case 3466:
    case 3866:
        return static_cast<u16>(mhz + 1);
    default:
        return mhz;
    }
}
