/*
 * Checks how choosing one entry of a boot order in setup rearranges the others, and what a save
 * then writes to NVRAM. Edits go through the variable cache, which shows a disabled entry as
 * 0xFFFF; the save turns the cached order back into option numbers and updates the options'
 * attributes. BootOptionList is shared with the code under test and must be filled before the
 * cache is built, either from NVRAM with ReadLoadOptions or by hand. The last test does the same
 * for the devices within a legacy group.
 */
#include <gtest/gtest.h>
#include <vector>

#include "core/support/Format.h"
#include "core/variables/OrderQuestions.h"
#include "strings/Saving.h"
#include "tests/firmware/Machine.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace testing_variables;
using hosted::Machine;

// Stands in the cached order for a disabled option. It does not reach the stored BootOrder, where
// the option keeps its number and loses its Active attribute instead.
constexpr u16 Marker = 0xFFFF;

struct OptionSpec {
    u16 number;
    u32 attributes = load_option::Active;
};

void SetOptions(std::initializer_list<OptionSpec> options)
{
    // The list outlives a single case, so what the case before left in it has to go first.
    BootOptionList().Options().clear();
    for (const OptionSpec& option : options)
        BootOptionList().Options().push_back({.number = option.number, .attributes = option.attributes});
}

std::vector<u8> LoadOption(u32 attributes, std::u16string_view description)
{
    // A load option starts with four bytes of attributes and the length of its device path, here
    // 4. The description follows in UTF-16 with a terminating zero, then the path, which is just
    // an end node. The attributes used here fit in the lowest byte.
    std::vector<u8> option = {static_cast<u8>(attributes), 0, 0, 0, 4, 0};
    for (const char16_t c : description)
        option.insert(option.end(), {static_cast<u8>(c), 0});
    option.insert(option.end(), {0, 0, 0x7F, 0xFF, 4, 0});
    return option;
}

u32 AttributesOf(Machine& machine, std::u16string_view name)
{
    const auto option = machine.Nvram().Read(name);
    // Reads the lowest byte alone. The value for a missing option is larger than a byte, so it
    // cannot pass for real attributes.
    return option ? (*option)[0] : 0xFFFFFFFF;
}

TEST(OrderQuestions, OneChosenEntryRearrangesTheWholeOrder)
{
    Machine machine;
    machine.Attach();
    SetupVariables variables;
    struct Case {
        const char* what;
        std::initializer_list<OptionSpec> options;
        std::vector<u8> cached;
        u32 slot;
        u16 chosen;
        std::vector<u8> expected;
    };
    // In the second case option 1 leaves slot 0, so 2 and 3 move up and 1 lands behind them in
    // slot 2, not in the slot 3 where it was chosen. In the fourth, disabling slot 0 moves 2 and 3
    // up and puts the marker behind them, while hidden option 9 stays in slot 3. In the last, 7
    // names no option and the second 2 is a repeat, so both go and the missing 1 and 3 come in
    // before the choice is applied.
    const Case cases[] = {
        {"two options swap", {{1}, {2}, {3}}, Bytes16({1, 2, 3}), 0, 3, Bytes16({3, 2, 1})},
        {"an option chosen in a disabled slot becomes the last enabled one",
         {{1}, {2}, {3}, {4, 0}},
         Bytes16({1, 2, 3, Marker}),
         3,
         1,
         Bytes16({2, 3, 1, Marker})},
        {"an option that the order lacks takes the first disabled slot",
         {{1}, {2}, {3, 0}, {4, 0}},
         Bytes16({1, 2, Marker, Marker}),
         2,
         4,
         Bytes16({1, 2, 4, Marker})},
        {"hidden options keep their places behind a disabled entry",
         {{1}, {2}, {3}, {9, load_option::Hidden}},
         Bytes16({1, 2, 3, 9}),
         0,
         Marker,
         Bytes16({2, 3, Marker, 9})},
        {"an order of other options is fitted to the list first",
         {{1}, {2}, {3}},
         Bytes16({2, 7, 2}),
         0,
         1,
         Bytes16({1, 2, 3})},
    };
    for (const Case& c : cases) {
        SetOptions(c.options);
        // The position is a byte offset, and an entry takes two bytes.
        const auto order = SetBootOrderEntry(c.chosen, c.slot * 2, c.cached);
        ASSERT_TRUE(order) << c.what;
        EXPECT_EQ(std::vector<u8>(order->begin(), order->end()), c.expected) << c.what;
    }
}

TEST(OrderQuestions, ChoosingAndDisablingABootOptionIsSavedAroundAHiddenOne)
{
    Machine machine;
    machine.Attach();
    for (const u16 number : {1, 2, 3})
        machine.Nvram().Write(FormatString(u"Boot%04X", number), LoadOption(load_option::Active, u"Disk"));
    machine.Nvram().Write(u"Boot0009", LoadOption(load_option::Active | load_option::Hidden, u"Recovery"));
    machine.Nvram().Write(u"BootOrder", Bytes16({1, 2, 3, 9}));
    SetupVariables variables;
    // The options are read before the cache is built, because their attributes decide which
    // entries of the order show as disabled.
    ASSERT_EQ(ReadLoadOptions(BootOptionList()), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);

    // Slot 0 held 1, so 1 goes to the slot that 3 leaves: 1, 2, 3 becomes 3, 2, 1.
    ASSERT_EQ(VariableCache().WriteValue(Variable::BootOrder, 0, Bytes16({3})), EFI_SUCCESS);
    ASSERT_TRUE(SaveAllChanges(nullptr));
    EXPECT_EQ(machine.Nvram().Read(u"BootOrder"), Bytes16({3, 2, 1, 9}));

    // Slot 0 now holds option 3, so this switches 3 off. It is saved behind the enabled options
    // but still before hidden option 9.
    ASSERT_EQ(VariableCache().WriteValue(Variable::BootOrder, 0, Bytes16({Marker})), EFI_SUCCESS);
    ASSERT_TRUE(SaveAllChanges(nullptr));
    EXPECT_EQ(machine.Nvram().Read(u"BootOrder"), Bytes16({2, 1, 3, 9}));
    EXPECT_EQ(AttributesOf(machine, u"Boot0003"), 0u);
    EXPECT_EQ(AttributesOf(machine, u"Boot0002"), load_option::Active);
    EXPECT_EQ(AttributesOf(machine, u"Boot0009"), load_option::Active | load_option::Hidden);

    // The next setup shows the switched-off option as disabled.
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    // Reads the cleared Active attribute back, so that the Build after it can show option 3 as
    // disabled.
    ASSERT_EQ(ReadLoadOptions(BootOptionList()), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    EXPECT_EQ(ValueOf(Variable::BootOrder), Bytes16({2, 1, Marker, 9}));
}

TEST(OrderQuestions, AnOptionSwitchedOnInSetupIsSavedActive)
{
    Machine machine;
    machine.Attach();
    machine.Nvram().Write(u"Boot0001", LoadOption(load_option::Active, u"Disk"));
    machine.Nvram().Write(u"Boot0002", LoadOption(0, u"Network"));
    machine.Nvram().Write(u"BootOrder", Bytes16({1, 2}));
    SetupVariables variables;
    ASSERT_EQ(ReadLoadOptions(BootOptionList()), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    // BootOrder still lists option 2, but the option is not active, so the cache shows the marker
    // in its slot.
    ASSERT_EQ(ValueOf(Variable::BootOrder), Bytes16({1, Marker}));

    // The switched-off option chosen in its slot, then the first two swapped: the edit before stays.
    ASSERT_EQ(VariableCache().WriteValue(Variable::BootOrder, 2, Bytes16({2})), EFI_SUCCESS);
    // If the order were made afresh from the stored attributes here, option 2 would be disabled
    // again and the edit before this one lost.
    ASSERT_EQ(VariableCache().WriteValue(Variable::BootOrder, 0, Bytes16({2})), EFI_SUCCESS);
    EXPECT_EQ(ValueOf(Variable::BootOrder), Bytes16({2, 1}));
    ASSERT_TRUE(SaveAllChanges(nullptr));
    EXPECT_EQ(machine.Nvram().Read(u"BootOrder"), Bytes16({2, 1}));
    // Being in the order is not enough: the option was stored with attributes 0 and has to be
    // written back as active.
    EXPECT_EQ(AttributesOf(machine, u"Boot0002"), load_option::Active);
}

TEST(OrderQuestions, OnlyAFailedWriteOfAChangedOrderIsReported)
{
    Machine machine;
    machine.Attach();
    for (const u16 number : {1, 2})
        machine.Nvram().Write(FormatString(u"Boot%04X", number), LoadOption(load_option::Active, u"Disk"));
    machine.Nvram().Write(u"BootOrder", Bytes16({1, 2}));
    SetupVariables variables;
    ScriptedScreen screen;
    ASSERT_EQ(ReadLoadOptions(BootOptionList()), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    // From here on writes to these two variables fail, while reading them still works.
    machine.Nvram().Protect(u"BootOrder");
    machine.Nvram().Protect(u"Boot0001");

    // Rewriting what is stored loses nothing, so a locked variable does not stop the save.
    EXPECT_TRUE(SaveAllChanges(nullptr));
    EXPECT_TRUE(screen.reported.empty());

    ASSERT_EQ(VariableCache().WriteValue(Variable::BootOrder, 0, Bytes16({2})), EFI_SUCCESS);
    // The order is now 2, 1 and differs from the stored 1, 2, so this time the failed write loses
    // an edit and is reported.
    EXPECT_FALSE(SaveAllChanges(nullptr));
    EXPECT_EQ(screen.reported, std::vector<StringId>{Str::SomeSettingsNotSaved});
    // The edit stays pending, so it is not taken for saved.
    EXPECT_TRUE(VariableCache().changesPending);
    EXPECT_EQ(machine.Nvram().Read(u"BootOrder"), Bytes16({1, 2}));
}

TEST(OrderQuestions, AWriteThatCannotBeMadeLeavesTheCachedOrder)
{
    Machine machine;
    machine.Attach();
    machine.Nvram().Write(u"BootOrder", Bytes16({1, 2}));
    SetupVariables variables;
    SetOptions({{1}, {2}});
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);

    // The next pool allocation fails, and with it the making of the new order. The old order must
    // still be whole and nothing marked as changed.
    machine.Pool().FailNext(1);
    EXPECT_EQ(VariableCache().WriteValue(Variable::BootOrder, 0, Bytes16({2})), EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(ValueOf(Variable::BootOrder), Bytes16({1, 2}));
    EXPECT_FALSE(VariableCache().changesPending);
}

TEST(OrderQuestions, ALegacyGroupIsEditedInPlaceAndSavedInBootOrder)
{
    Machine machine;
    machine.Attach();
    // A group of no option in BootOrder, then the group of option 5, with device 8 stored as disabled.
    const std::vector<u8> stored = {2, 0, 0, 0, 6, 0, 3, 0, 4, 0, 5, 0, 0, 0, 8, 0, 7, 0, 8, 0xFF, 9, 0};
    machine.Nvram().Write(u"LegacyDevOrder", LegacyOrderVariableGuid, VariableAttributes::StoredForAll, stored);
    machine.Nvram().Write(u"BootOrder", Bytes16({4, 5}));
    SetupVariables variables;
    // The group of option 5 starts at byte 10, behind a first group of four bytes of type, two of
    // length and two entries. Its own entries are 7, 0xFF08 and 9, where the high byte 0xFF marks
    // device 8 as disabled.
    BootOptionList().Options().push_back({.number = 5,
                                          .attributes = load_option::Active,
                                          .description = u"Hard disks",
                                          .devicePath = {5, 1, 4, 0, 0x7F, 0xFF, 4, 0},
                                          .groupOffset = 10,
                                          .devices = {{7, u"First disk"}, {8, u"Second disk"}, {9, u"Third disk"}}});
    SelectLegacyOption(BootOptionList().Find(5));
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    // The group's offset plus its type and length: the first device entry is at byte 16.
    constexpr u32 slots = 10 + 6;
    const std::vector<u8> cached = ValueOf(Variable::LegacyDevOrder);
    EXPECT_EQ(std::vector<u8>(cached.begin() + slots, cached.end()), Bytes16({7, Marker, 9}));

    // Moving device 9 up swaps it with the device above; the others' groups stay as they are.
    EXPECT_EQ(GetLegacyOrderNeighbour(slots + 4, true), Marker);
    // Device 7 is chosen in the third slot, so it changes places with the 9 there. The disabled
    // entry between them stays where it is.
    ASSERT_EQ(VariableCache().WriteValue(Variable::LegacyDevOrder, slots + 4, Bytes16({7})), EFI_SUCCESS);
    const std::vector<u8> swapped = ValueOf(Variable::LegacyDevOrder);
    EXPECT_EQ(std::vector<u8>(swapped.begin() + slots, swapped.end()), Bytes16({9, Marker, 7}));
    EXPECT_EQ(std::vector<u8>(swapped.begin(), swapped.begin() + slots),
              std::vector<u8>(stored.begin(), stored.begin() + slots));
    // Downwards, the entry's own device comes back in both cases: the first slot has a disabled
    // entry below it, and the last has nothing below it.
    EXPECT_EQ(GetLegacyOrderNeighbour(slots, false), 9);
    EXPECT_EQ(GetLegacyOrderNeighbour(slots + 4, false), 7);
    // The group goes by the device in its first slot, which is now 9.
    EXPECT_EQ(GetLegacyGroupName(*BootOptionList().Find(5)), u"Third disk");

    // Number 4 names no option: its place is passed over. The device that the group lacks is stored disabled.
    ASSERT_TRUE(SaveAllChanges(nullptr));
    EXPECT_EQ(machine.Nvram().Read(u"LegacyDevOrder", LegacyOrderVariableGuid),
              std::vector<u8>({5, 0, 0, 0, 8, 0, 9, 0, 8, 0xFF, 7, 0}));
    // The first group is gone from the saved variable, so the group of option 5 begins it and its
    // offset falls from 10 to 0.
    EXPECT_EQ(BootOptionList().Find(5)->groupOffset, 0u);
}

}  // namespace
