#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "SetupVariable.h"
#include "core/support/Protocols.h"
#include "core/variables/SetupData.h"
#include "core/variables/VariableCache.h"
#include "platform/MemoryTweak.h"
#include "tests/firmware/Machine.h"
#include "tools/dram/DramTimings.h"

namespace {

using namespace hosted::keys;

EFI_STATUS EFIAPI RefreshSucceeds()
{
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI RefreshFails()
{
    return EFI_DEVICE_ERROR;
}

// A memory tweak service of the test's own: four slots, of which the test says which hold a module.
struct FakeMemory {
    MemoryTweakProtocol protocol{};
    std::array<MemoryTweakGroup, 4> groups{};
    std::array<DramTimingData, 4> timings{};
    std::array<std::array<u8, DramSpdBlockSize>, 4> spd{};
    DramWorkingBlock working{};
    u8 workingSpd[DramSpdBlockSize]{};

    explicit FakeMemory(std::array<bool, 4> present)
    {
        for (usize g = 0; g < groups.size(); ++g) {
            DramTimingData& data = timings[g];
            for (usize r = 0; r < DramTimingRows; ++r) {
                data.rowAvailable[r] = 1;
                data.rowNames[r] = u"Set";
                for (usize c = 0; c < DramTimingColumns; ++c) {
                    data.cells[r][c].value = static_cast<u16>(10 + r * 10 + c);
                    const std::u16string text =
                        u"v" + std::u16string(1, char16_t(u'0' + r)) + std::u16string(1, char16_t(u'0' + c));
                    std::ranges::copy(text, data.cells[r][c].text.begin());
                }
            }
            for (usize c = 0; c < DramTimingColumns; ++c)
                data.columnNames[c] = u"Param";
            spd[g].fill(static_cast<u8>(0x40 + g));
            groups[g] = {.type = DramType::Ddr4,
                         .spd = spd[g].data(),
                         .present = present[g],
                         .timings = &data,
                         .name = g == 0 ? u"DIMM A1" : u"Other"};
        }
        working.spd = workingSpd;
        protocol.groups = groups.data();
        protocol.working = &working;
        protocol.Refresh = RefreshSucceeds;
        protocol.groupCount = 4;
        protocol.rowCount = DramTimingRows;
        protocol.columnCount = DramTimingColumns;
    }
};

TEST(DramTimingTable, LoadsThePresentSlotsAsTabsAndHandsTheServiceTheOpenedOne)
{
    Machine machine({.display = false});
    machine.Attach();
    FakeMemory memory({true, false, true, true});
    memory.timings[2].rowAvailable[3] = 0;
    // A text that fills its cell without a terminator is cut at the cell.
    memory.timings[2].cells[0][0].text.fill(u'9');
    ASSERT_TRUE(InstallProtocol(memory.protocol));

    DramTimingTable table;
    ASSERT_EQ(table.Load(2), EFI_SUCCESS);
    ASSERT_EQ(table.tabs.size(), 3u);
    EXPECT_EQ(table.tabs[0].groupIndex, 0);
    EXPECT_EQ(table.tabs[0].name, u"DIMM A1");
    EXPECT_EQ(table.tabs[1].groupIndex, 2);
    EXPECT_EQ(table.tabs[2].groupIndex, 3);
    EXPECT_EQ(table.CellText(2, 0, 0).size(), DramCellTextLength);
    EXPECT_FALSE(table.RowAvailable(2, 3));
    EXPECT_FALSE(table.RowAvailable(1, 0)) << "an empty slot";
    EXPECT_EQ(memory.working.spd[0], 0x42) << "the opened slot's SPD";
    EXPECT_EQ(memory.working.cells[1][1].value, memory.timings[2].cells[1][1].value);

    // Nothing from a service that says it has more than the page can hold.
    memory.protocol.rowCount = 40;
    memory.protocol.columnCount = 300;
    ASSERT_EQ(table.Load(0), EFI_SUCCESS);
    EXPECT_EQ(table.RowCount(), DramTimingRows);
    EXPECT_EQ(table.ColumnCount(), DramTimingColumns);
}

TEST(DramTimingTable, WithoutTheServiceOrWhenItsRefreshFailsNothingIsLoaded)
{
    Machine machine({.display = false});
    machine.Attach();
    DramTimingTable table;
    EXPECT_EQ(table.Load(0), EFI_NOT_FOUND);
    EXPECT_TRUE(table.Empty());
    FakeMemory memory({true, true, true, true});
    memory.protocol.Refresh = RefreshFails;
    ASSERT_TRUE(InstallProtocol(memory.protocol));
    EXPECT_EQ(table.Load(0), EFI_DEVICE_ERROR);
    EXPECT_TRUE(table.Empty());
}

TEST(DramTimingTable, MarksMoveTogglesAndWholeRowsAsTheUserPicksThem)
{
    Machine machine({.display = false});
    machine.Attach();
    FakeMemory memory({true, false, true, false});
    memory.timings[0].rowAvailable[3] = 0;
    ASSERT_TRUE(InstallProtocol(memory.protocol));
    DramTimingTable table;
    ASSERT_EQ(table.Load(0), EFI_SUCCESS);

    table.Toggle(0, 1, 2);
    EXPECT_TRUE(table.selections[2].marked);
    EXPECT_EQ(table.selections[2].value, memory.timings[0].cells[1][2].value);
    table.Toggle(0, 1, 2);
    EXPECT_FALSE(table.selections[2].marked) << "Enter again takes the mark away";
    table.Toggle(0, 1, 2);
    table.Toggle(0, 2, 2);
    EXPECT_EQ(table.selections[2].row, 2) << "another set of the same parameter moves the mark";
    table.Toggle(2, 2, 2);
    EXPECT_EQ(table.selections[2].group, 2) << "the same parameter in another slot replaces it";
    EXPECT_EQ(table.MarkCount(), 1u);

    // A set that the slot does not offer is not on the screen, and takes no mark.
    table.Toggle(0, 3, 5);
    EXPECT_FALSE(table.selections[5].marked);
    table.MarkRow(0, 3);
    EXPECT_EQ(table.MarkCount(), 1u);

    table.MarkRow(0, 4);
    EXPECT_EQ(table.MarkCount(), DramTimingColumns);
    for (const DramTimingSelection& mark : table.selections)
        EXPECT_TRUE(mark.group == 0 && mark.row == 4);
    table.MarkRow(0, 4);
    EXPECT_EQ(table.MarkCount(), 0u) << "a second time takes them all away";
}

TEST(DramTimingTable, TheConfirmationListsEachMarkedParameterWithTheCellsText)
{
    Machine machine({.display = false});
    machine.Attach();
    FakeMemory memory({true, false, false, false});
    memory.timings[0].columnNames[2] = u"tCL";
    memory.timings[0].columnNames[3] = u"tRCD";
    std::ranges::copy(std::u16string(u"16\0", 3), memory.timings[0].cells[1][2].text.begin());
    std::ranges::copy(std::u16string(u"18\0", 3), memory.timings[0].cells[1][3].text.begin());
    ASSERT_TRUE(InstallProtocol(memory.protocol));
    DramTimingTable table;
    ASSERT_EQ(table.Load(0), EFI_SUCCESS);
    table.Toggle(0, 1, 2);
    table.Toggle(0, 1, 3);
    EXPECT_EQ(BuildDramConfirmationText(table),
              u"\n"
              u"Update the memory timing value : \n"
              u"\n"
              u"\n"
              u"              >>> tCL = 16\n"
              u"              >>> tRCD = 18\n"
              u"             Press Ok key to update.\n");
}

TEST(DramSpeed, AThirdOfAHundredIsRoundedUpAndEveryOtherSpeedStays)
{
    for (const auto [given, stored] : std::initializer_list<std::pair<u16, u16>>{{1066, 1067},
                                                                                 {1466, 1467},
                                                                                 {1866, 1867},
                                                                                 {2266, 2267},
                                                                                 {2666, 2667},
                                                                                 {3066, 3067},
                                                                                 {3466, 3467},
                                                                                 {3866, 3867},
                                                                                 {2667, 2667},
                                                                                 {2400, 2400},
                                                                                 {0, 0}})
        EXPECT_EQ(NormalizeDramSpeed(given), stored) << given;
}

// In setup, on the board: the working copy of "Setup" as a save would store it.
std::vector<u8> CachedSetup()
{
    std::vector<u8> value(sizeof(SetupVariable));
    VariableCache().ReadValue(Variable::Setup, 0, value);
    return value;
}

struct Applied {
    DramType type;
    u16 column;
    u16 value;
    usize offset;
    usize width;
    u16 stored;
};

TEST(DramApply, EachMarkedValueGoesToItsFieldHeldToItsBoundsAndNothingElseChanges)
{
    Machine machine;
    machine.EnterSetup();
    auto* memory = *LocateProtocol<MemoryTweakProtocol>();
    auto& group = const_cast<MemoryTweakGroup&>(memory->groups[0]);
    auto& cells = const_cast<DramTimingData*>(group.timings)->cells;
    const auto ddr3 = DramType::Ddr3;
    const auto ddr4 = DramType::Ddr4;
    for (const Applied& test : std::initializer_list<Applied>{
             {ddr4, 0, 2666, offsetof(SetupVariable, dramSpeed), 2, 2667},
             {ddr4, 0, 2400, offsetof(SetupVariable, dramSpeed), 2, 2400},
             {ddr3, 1, 120, offsetof(SetupVariable, dramVoltage), 2, 1200},
             {ddr4, 2, 40, offsetof(SetupVariable, dramCasLatency), 2, 31},
             {ddr4, 2, 3, offsetof(SetupVariable, dramCasLatency), 2, 4},
             {ddr3, 4, 70, offsetof(SetupVariable, dramRasPrecharge), 2, 63},
             {ddr4, 5, 20, offsetof(SetupVariable, dramRasActiveTime), 2, 28},
             {ddr3, 6, 5, offsetof(SetupVariable, dramCommandRateDdr3), 1, 2},
             {ddr4, 6, 2000, offsetof(SetupVariable, dramRefreshCycle), 2, 1023},
             {ddr4, 6, 10, offsetof(SetupVariable, dramRefreshCycle), 2, 15},
             {ddr3, 7, 11, offsetof(SetupVariable, dramWriteRecoveryDdr3), 2, 12},
             {ddr3, 7, 15, offsetof(SetupVariable, dramWriteRecoveryDdr3), 2, 16},
             {ddr3, 7, 4, offsetof(SetupVariable, dramWriteRecoveryDdr3), 2, 5},
             {ddr3, 7, 20, offsetof(SetupVariable, dramWriteRecoveryDdr3), 2, 16},
             {ddr4, 7, 2, offsetof(SetupVariable, dramRowToRowShort), 2, 4},
             {ddr3, 8, 1100, offsetof(SetupVariable, dramRefreshCycle), 2, 1023},
             {ddr4, 8, 16, offsetof(SetupVariable, dramRowToRowLong), 2, 15},
             {ddr3, 9, 3, offsetof(SetupVariable, dramRowToRowDdr3), 1, 4},
             {ddr4, 9, 70, offsetof(SetupVariable, dramWriteRecoveryDdr4), 2, 63},
         }) {
        group.type = test.type;
        cells[1][test.column].value = test.value;
        std::vector<DramTimingSelection> marks(DramTimingColumns);
        marks[test.column] = {.marked = true, .group = 0, .row = 1, .column = test.column, .value = 0};
        std::vector<u8> expected = CachedSetup();
        EFI_STATUS status = EFI_NOT_STARTED;
        machine.Run([&] { status = ApplyDramTimingsToSetup(marks); });
        ASSERT_EQ(status, EFI_SUCCESS);
        std::memcpy(&expected[test.offset], &test.stored, test.width);
        EXPECT_EQ(CachedSetup(), expected) << "column " << test.column << " value " << test.value;
    }

    // A memory type that the board does not know writes nothing.
    group.type = static_cast<DramType>(5);
    std::vector<DramTimingSelection> marks(DramTimingColumns);
    marks[2] = {.marked = true, .group = 0, .row = 1, .column = 2};
    const std::vector<u8> before = CachedSetup();
    machine.Run([&] { EXPECT_EQ(ApplyDramTimingsToSetup(marks), EFI_SUCCESS); });
    EXPECT_EQ(CachedSetup(), before);
}

TEST(DramApply, TheTwoParametersOfOneFieldLeaveTheLaterAndASaveStoresIt)
{
    Machine machine;
    machine.EnterSetup();
    auto* memory = *LocateProtocol<MemoryTweakProtocol>();
    auto& cells = const_cast<DramTimingData*>(memory->groups[0].timings)->cells;
    cells[0][3].value = 20;
    cells[0][4].value = 22;
    std::vector<DramTimingSelection> marks(DramTimingColumns);
    marks[3] = {.marked = true, .group = 0, .row = 0, .column = 3};
    marks[4] = {.marked = true, .group = 0, .row = 0, .column = 4};
    const std::vector<u8> stored = *machine.Nvram().Read(u"Setup", SetupVariableGuid);
    machine.Run([&] { EXPECT_EQ(ApplyDramTimingsToSetup(marks), EFI_SUCCESS); });
    EXPECT_EQ(*machine.Nvram().Read(u"Setup", SetupVariableGuid), stored) << "only a save stores it";
    machine.Press({F10, Enter});
    ASSERT_TRUE(machine.WasReset());
    std::vector<u8> expected = stored;
    const u16 field = 22;
    std::memcpy(&expected[offsetof(SetupVariable, dramRasPrecharge)], &field, sizeof(field));
    EXPECT_EQ(*machine.Nvram().Read(u"Setup", SetupVariableGuid), expected);
}

TEST(DramApply, OutsideSetupNothingIsWrittenAndTheFailureIsReported)
{
    Machine machine({.display = false});
    machine.Attach();
    FakeMemory memory({true, false, false, false});
    ASSERT_TRUE(InstallProtocol(memory.protocol));
    std::vector<DramTimingSelection> marks(DramTimingColumns);
    marks[0] = {.marked = true, .group = 0, .row = 0, .column = 0};
    EXPECT_TRUE(Failed(ApplyDramTimingsToSetup(marks)));
}

}  // namespace
