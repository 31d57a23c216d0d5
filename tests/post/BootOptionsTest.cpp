#include <gtest/gtest.h>

#include "board/BootOptions.h"
#include "core/support/Format.h"
#include "core/support/PostState.h"
#include "post/BootOptions.h"
#include "tests/firmware/Machine.h"
#include "tests/variables/SetupVariables.h"

namespace {

std::vector<u8> Option(u32 attributes, std::u16string_view description)
{
    DevicePath path;
    path.AddNode(SataNode{.hbaPort = 0, .multiplierPort = 0xFFFF});
    return BuildLoadOption({attributes, String(description), path});
}

std::vector<u8> Order(std::initializer_list<u16> numbers)
{
    std::vector<u8> bytes;
    for (const u16 number : numbers)
        bytes.insert(bytes.end(), {static_cast<u8>(number), static_cast<u8>(number >> 8)});
    return bytes;
}

std::vector<u16> Numbers()
{
    std::vector<u16> numbers;
    for (const LoadOptionRecord& option : BootOptionList().Options())
        numbers.push_back(option.number);
    return numbers;
}

constexpr u32 Active = load_option::Active;
constexpr u32 Hidden = load_option::Hidden;

TEST(BootOptionRecords, OptionsAreCollectedByNameWhateverTheCaseOfTheirDigits)
{
    Machine machine;
    machine.Attach();
    machine.Nvram().Write(u"Boot0001", Option(Active, u"one"));
    machine.Nvram().Write(u"boot000a", Option(Active, u"ten"));
    machine.Nvram().Write(u"Boot00G1", Option(Active, u"not hex"));
    machine.Nvram().Write(u"Boot001", Option(Active, u"too short"));
    machine.Nvram().Write(u"Driver0002", Option(Active, u"driver"));

    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    EXPECT_EQ(Numbers(), (std::vector<u16>{1, 10}));
    ASSERT_NE(FindBootOption(10), nullptr);
    EXPECT_EQ(FindBootOption(10)->description, u"ten");
    ASSERT_NE(FindDriverOption(2), nullptr);
    EXPECT_EQ(machine.Nvram().Read(u"DriverOrder"), Order({2}));
    EXPECT_EQ(machine.Nvram().Read(u"BootManager", BootManagerVariableGuid), Order({2}));
}

TEST(BootOptionRecords, RepairListsEveryOptionOnceActiveFirstHiddenLast)
{
    struct Case {
        const char* what;
        std::vector<std::pair<u16, u32>> options;
        std::vector<u8> stored;
        std::vector<u8> repaired;
    };
    const Case cases[] = {
        {"an inactive option goes behind the one the order lacks",
         {{1, 0}, {2, Active}, {3, Active}},
         Order({2, 1}),
         Order({2, 3, 1})},
        {"a hidden option goes behind the visible", {{4, Active | Hidden}, {5, Active}}, Order({4, 5}), Order({5, 4})},
        {"twice-named and unknown entries are dropped", {{1, Active}, {2, Active}}, Order({2, 9, 2, 1}), Order({2, 1})},
        {"a cut-off order keeps its whole entries", {{1, Active}, {2, Active}}, {2, 0, 1}, Order({2, 1})},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Machine machine;
        machine.Attach();
        for (const auto& [number, attributes] : test.options)
            machine.Nvram().Write(FormatString(u"Boot%04X", number), Option(attributes, u"x"));
        machine.Nvram().Write(u"BootOrder", test.stored);
        ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
        EXPECT_EQ(machine.Nvram().Read(u"BootOrder"), test.repaired);
    }
}

TEST(BootOptionRecords, NoOptionDeletesTheOrderAndCountsNone)
{
    Machine machine;
    machine.Attach();
    machine.Nvram().Write(u"BootOrder", Order({1, 2}));
    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    EXPECT_FALSE(machine.Nvram().Read(u"BootOrder"));
    EXPECT_EQ(machine.Nvram().Read(u"BootManager", BootManagerVariableGuid), Order({0}));
    EXPECT_EQ(machine.Nvram().Read(u"BootNowCount", Nv::BootNowCount.guid), Order({0}));
}

TEST(BootOptionRecords, TheFreeNumberIsTheHighestThatNoOptionUses)
{
    Machine machine;
    machine.Attach();
    for (const char16_t* name : {u"Boot0000", u"BootFFFF", u"BootFFFE"})
        machine.Nvram().Write(name, Option(Active, u"x"));
    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    EXPECT_EQ(BootOptionList().DisabledMarker(), 0xFFFD);
}

TEST(BootOptionRecords, ACutOffOptionKeepsWhatFitsAndItsOptionalData)
{
    Machine machine;
    machine.Attach();
    std::vector<u8> withData = Option(Active, u"data");
    withData.insert(withData.end(), {0xAA, 0xBB});
    std::vector<u8> cut = Option(Active, u"cut");
    cut.resize(cut.size() - 3);
    machine.Nvram().Write(u"Boot0001", withData);
    machine.Nvram().Write(u"Boot0002", cut);
    machine.Nvram().Write(u"Boot0003", std::vector<u8>{1, 0, 0});

    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    EXPECT_EQ(FindBootOption(1)->optionalData, (std::vector<u8>{0xAA, 0xBB}));
    ASSERT_NE(FindBootOption(2), nullptr);
    EXPECT_EQ(FindBootOption(2)->description, u"cut");
    EXPECT_TRUE(FindBootOption(2)->devicePath.empty());
    EXPECT_EQ(FindBootOption(3), nullptr);
}

TEST(BootOptionRecords, MenuEntriesExpandLegacyGroupsAndHideHiddenOptions)
{
    Machine machine;
    machine.Attach();
    BootOptionList().Options().clear();
    BootOptionList().Options().push_back({.number = 1,
                                          .attributes = Active,
                                          .description = u"HDD group",
                                          .devicePath = {5, 1, 4, 0},
                                          .devices = {{0, u"disk A"}, {1, u"disk B"}, {2, u"disk C"}}});
    BootOptionList().Options().push_back({.number = 2, .attributes = Active, .description = u"UEFI"});
    BootOptionList().Options().push_back({.number = 3, .attributes = Active | Hidden, .description = u"hidden"});

    EXPECT_EQ(ExpandedBootMenuCount(), 5);
    EXPECT_EQ(GetBootMenuName(0, true, false), u"disk A");
    EXPECT_EQ(GetBootMenuName(2, true, false), u"disk C");
    EXPECT_EQ(GetBootMenuName(3, true, false), u"UEFI");
    EXPECT_EQ(GetBootMenuName(4, true, false), std::nullopt);
    EXPECT_EQ(GetBootMenuName(5, true, false), std::nullopt);
    EXPECT_EQ(GetBootMenuName(0, false, false), u"disk A");
    EXPECT_EQ(GetBootMenuName(1, false, false), u"UEFI");
    EXPECT_EQ(GetBootMenuName(2, false, false), std::nullopt);
    const auto entry = MapBootMenuIndex(1, true, false);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->option->number, 1);
    EXPECT_EQ(entry->device, 1);
    BootOptionList().Options().clear();
}

TEST(BootOptionRecords, HandOffKnowsOnlyTheFirstOptionOfTheCachedOrder)
{
    Machine machine;
    machine.Attach();
    machine.Nvram().Write(u"Boot0001", Option(Active, u"one"));
    machine.Nvram().Write(u"Boot0002", Option(Active, u"two"));
    machine.Nvram().Write(u"BootOrder", Order({2, 1}));
    machine.Nvram().Write(u"Boot0003", Option(0, u"inactive"));
    testing_variables::SetupVariables variables;
    if (!VariableCache().Built())
        ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    Post().requestedBootFlow = BootFlow::HandOff;
    EXPECT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    EXPECT_EQ(Numbers(), (std::vector<u16>{2}));
    // Nothing is repaired: the inactive option stays out of the order.
    EXPECT_EQ(machine.Nvram().Read(u"BootOrder"), Order({2, 1}));
    Post().requestedBootFlow = BootFlow::Normal;
}

}  // namespace

namespace {

TEST(BootOptionRecords, AnOrderThatNeedsNoRepairIsNotWrittenAgain)
{
    Machine machine;
    machine.Attach();
    machine.Nvram().Write(u"Boot0001", Option(Active, u"one"));
    machine.Nvram().Write(u"Boot0002", Option(Active, u"two"));
    machine.Nvram().Write(u"BootOrder", Order({2, 1}));
    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    EXPECT_EQ(RepairOrder(BootOptionList()), EFI_SUCCESS);
    // Flash is written only for a change: a protected order that is right stays, and one that is wrong is refused.
    machine.Nvram().Protect(u"BootOrder");
    EXPECT_EQ(RepairOrder(BootOptionList()), EFI_SUCCESS);
    machine.Nvram().Write(u"BootOrder", Order({2}));
    EXPECT_EQ(RepairOrder(BootOptionList()), EFI_WRITE_PROTECTED);
    EXPECT_EQ(machine.Nvram().Read(u"BootOrder"), Order({2}));
}

}  // namespace
