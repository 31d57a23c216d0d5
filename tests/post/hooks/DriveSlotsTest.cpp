#include <gtest/gtest.h>

#include "board/chipset/SimulatedChipset.h"
#include "board/services/DrivePortInfo.h"
#include "core/support/DevicePath.h"
#include "post/BootOptions.h"
#include "post/hooks/DriveSlots.h"
#include "tests/firmware/Machine.h"
#include "tests/post/hooks/HookFixtures.h"

namespace {

std::optional<String> OptionNamed(std::u16string_view start)
{
    for (const LoadOptionRecord& option : BootOptionList().Options())
        if (StringView(option.description).starts_with(start))
            return option.description;
    return std::nullopt;
}

TEST(DriveSlots, DiskOptionsCarryTheirModelAndARemovedDiskSaysSo)
{
    BootableMachine board(5);
    board.Boot();
    // An option for a disk that was taken out: its partition is nowhere.
    const auto option = board.machine.Nvram().Read(u"Boot0000").value();
    std::vector<u8> gone = option;
    for (usize at = 0; at + 4 < gone.size(); ++at) {
        if (gone[at] == 4 && gone[at + 1] == 1) {  // The hard-drive node: change its partition signature.
            gone[at + 24] ^= 0xFF;
            break;
        }
    }
    for (usize at = 6; at + 1 < gone.size(); at += 2) {
        if (gone[at] == 'S') {
            gone[at] = 'O';  // "OATA disk 0": told apart from the live one.
            break;
        }
    }
    board.machine.Nvram().Write(u"Boot0007", GlobalVariableGuid, VariableAttributes::StoredForAll, gone);
    board.machine.Nvram().Write(u"BootOrder", GlobalVariableGuid, VariableAttributes::StoredForAll,
                                std::vector<u8>{0, 0, 7, 0});
    board.machine.EnterSetup();
    EXPECT_EQ(OptionNamed(u"SATA disk 0"), String(u"SATA disk 0 (Hosted SATA Disk)"));
    EXPECT_EQ(OptionNamed(u"OATA disk 0"), String(u"OATA disk 0 (Drive not present)"));
}

struct SlotCase {
    const char* name;
    bool padA;
    bool padB;
    u8 firstSlot;
    u8 firstDevice;
};

class StrapOverrides : public testing::TestWithParam<SlotCase> {};

TEST_P(StrapOverrides, GiveTheSharedSlotToWhomThePadsSay)
{
    const SlotCase& rule = GetParam();
    Machine machine;
    machine.Boot();
    BoardChipset().WriteMemory(SlotStrapPadA, 4, rule.padA ? 2 : 0);
    BoardChipset().WriteMemory(SlotStrapPadB, 4, rule.padB ? 2 : 0);
    DrivePortRecord first{3, 0, 0, 0, 0};
    DrivePortRecord second{0xFF, 0, 0, 0, 0};
    DrivePortRecord firstOfPair0{1, 0, 0, 0, 0};
    DrivePortRecord secondOfPair0{0xFF, 0, 0, 0, 0};
    machine.Run([&] {
        ApplySlotStrapOverrides(6, first, second);
        ApplySlotStrapOverrides(0, firstOfPair0, secondOfPair0);
    });
    EXPECT_EQ(first.slotId, rule.firstSlot);
    EXPECT_EQ(first.pciDevice, rule.firstDevice);
    EXPECT_EQ(firstOfPair0.slotId, !rule.padA && rule.padB ? 0xFF : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrapOverrides,
                         testing::Values(SlotCase{"BothHigh", true, true, 3, 0},
                                         SlotCase{"AOnlyLow", false, true, 0, 23},
                                         SlotCase{"BothLow", false, false, 12, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DriveSlots, TheSlotTableIsReadFromTheBoardsVolume)
{
    Machine machine;
    machine.Boot();
    machine.Run([] {
        const auto table = ReadFvFileSection(PciSlotTableFile, &PciSlotTableSection);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->size(), 8 + 3 * sizeof(PciSlotRecord));
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(table->data()), 8), "$PCIDATA");
        // No bridge of the machine sits in front of a slot: no slot has a bus.
        EXPECT_EQ(StatusOf(GetSlotBusNumber(1)), EFI_NOT_FOUND);
        EXPECT_EQ(GetSlotBusNumber(0).value(), 0);
    });
}

}  // namespace
