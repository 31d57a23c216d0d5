/*
 * Drives BootPriorityModel over boot options and device orders written to a simulated machine's
 * NVRAM. Where options exist they are read first, then the variable cache is built, then the
 * model. Edits go through the model and are checked in the cache, while NVRAM has to keep its old
 * bytes until SaveAllChanges runs. The option list is reached through a global accessor and
 * outlives a test, so it is cleared at the end of those that fill it.
 */
#include <gtest/gtest.h>
#include <vector>

#include "core/support/Format.h"
#include "easymode/boot/BootPriorityModel.h"
#include "strings/Devices.h"
#include "tests/firmware/Machine.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace testing_variables;
using hosted::Machine;

// Holds the place of a disabled entry in a cached order, so the order keeps its length: with 2
// moved ahead of 1 and 3 disabled, {1, 2, 3, 4} is cached as {2, 1, 0xFFFF, 4}.
constexpr u16 Marker = 0xFFFF;

// Lays out an EFI load option: 32-bit attributes, the 16-bit length of the device path, the
// description as null-terminated UTF-16, then the path. Just the low byte of the attributes and of
// each character is kept, which is enough for the flags and ASCII names used here.
std::vector<u8> LoadOption(u32 attributes, std::u16string_view description, bool legacy = false)
{
    // The path length has to match the nodes appended below: 4 for the end node alone, 8 + 4 = 12
    // with the BBS node before it.
    std::vector<u8> option = {static_cast<u8>(attributes), 0, 0, 0, static_cast<u8>(legacy ? 12 : 4), 0};
    for (const char16_t c : description)
        option.insert(option.end(), {static_cast<u8>(c), 0});
    option.insert(option.end(), {0, 0});
    if (legacy)  // A BBS node of a hard disk, as the compatibility module's options begin.
        option.insert(option.end(), {5, 1, 8, 0, 2, 0, 0, 0});
    option.insert(option.end(), {0x7F, 0xFF, 4, 0});
    return option;
}

// Low byte first, as UEFI variables store 16-bit numbers: {1, 0xFFFF} gives 01 00 FF FF.
std::vector<u8> Bytes16(std::initializer_list<u16> values)
{
    std::vector<u8> bytes;
    for (const u16 value : values)
        bytes.insert(bytes.end(), {static_cast<u8>(value), static_cast<u8>(value >> 8)});
    return bytes;
}

// A value that can't be copied comes back as an empty vector, so the comparison fails instead of
// an empty optional being dereferenced.
std::vector<u8> Cached(u32 index)
{
    const auto value = VariableCache().CopyValue(index);
    return value ? std::vector<u8>(value->begin(), value->end()) : std::vector<u8>{};
}

// Boot0001..Boot0004 in BootOrder {1, 2, 3, 4}: 3 switched off, 4 hidden, and setup's cache built over them.
struct FourOptions {
    // Members are initialized in the order of their declaration, so attached runs machine.Attach()
    // before SetupVariables and the model are constructed. Moving that member down would change
    // this.
    explicit FourOptions(Machine& machine) : attached((machine.Attach(), true))
    {
        machine.Nvram().Write(u"Boot0001", LoadOption(load_option::Active, u"Disk One"));
        machine.Nvram().Write(u"Boot0002", LoadOption(load_option::Active, u"Disk Two"));
        machine.Nvram().Write(u"Boot0003", LoadOption(0, u"Network"));
        machine.Nvram().Write(u"Boot0004", LoadOption(load_option::Active | load_option::Hidden, u"Recovery"));
        machine.Nvram().Write(u"BootOrder", Bytes16({1, 2, 3, 4}));
        EXPECT_EQ(ReadLoadOptions(BootOptionList()), EFI_SUCCESS);
        EXPECT_EQ(VariableCache().Build(), EFI_SUCCESS);
        EXPECT_EQ(model.Build(), EFI_SUCCESS);
    }
    ~FourOptions() { BootOptionList().Options().clear(); }

    // The item of that option number.
    u16 ItemOf(u16 number) const
    {
        // The separator has an index of its own, so it is ruled out before Item() is asked. The
        // result 0xFFFF means not found and is no valid index.
        for (u16 index = 0; index < model.Count(); ++index)
            if (!model.IsSeparator(index) && model.Item(index).optionNumber == number)
                return index;
        return 0xFFFF;
    }

    bool attached;
    SetupVariables variables;
    BootPriorityModel model;
};

TEST(BootPriorityModel, ReorderingAndEnablingKeepTheHiddenOptionLastAndReachNvramOnlyOnSave)
{
    Machine machine;
    FourOptions boot(machine);
    BootPriorityModel& model = boot.model;

    // The hidden option is no item; the disabled one stands behind the separator.
    ASSERT_EQ(model.Count(), 4);
    // The four items are options 1 to 3 and the separator; the three shown are options 1 and 2 and
    // the separator.
    EXPECT_EQ(model.ShownCount(), 3);
    // Indexed by item, with positions counted from 1: options 1 and 2 hold 1 and 2, option 3 holds
    // 4, and the separator, which is the last item, holds 3.
    EXPECT_EQ(model.OptionPositions(), (std::vector<u16>{1, 2, 4, 3}));
    EXPECT_EQ(model.ItemText(model.SeparatorIndex()), u"Disable\n");
    EXPECT_EQ(model.ItemText(boot.ItemOf(2)), u"Disk Two");

    // Dragging 2 above 1: the list hands over its new positions.
    std::vector<u16> positions = model.OptionPositions();
    // {1, 2, 4, 3} becomes {2, 1, 4, 3}: items keep their indices, and an edit is a new set of
    // positions.
    std::swap(positions[boot.ItemOf(1)], positions[boot.ItemOf(2)]);
    ASSERT_EQ(model.CommitOptionOrder(positions), EFI_SUCCESS);
    // Option 4 has no position in the committed list, yet it has to stay in the order, behind the
    // marker left for option 3.
    EXPECT_EQ(Cached(Variable::BootOrder), Bytes16({2, 1, Marker, 4}));
    EXPECT_EQ(machine.Nvram().Read(u"BootOrder"), Bytes16({1, 2, 3, 4}));
    EXPECT_TRUE(VariableCache().changesPending);

    // Option 3 takes the slot of its marker, behind the enabled options and ahead of the hidden
    // one.
    ASSERT_EQ(model.EnableOption(boot.ItemOf(3)), EFI_SUCCESS);
    EXPECT_EQ(Cached(Variable::BootOrder), Bytes16({2, 1, 3, 4}));
    EXPECT_EQ(model.ShownCount(), 3);  // Nothing is disabled now: the separator is not shown.

    ASSERT_TRUE(SaveAllChanges(nullptr));
    EXPECT_EQ(machine.Nvram().Read(u"BootOrder"), Bytes16({2, 1, 3, 4}));
    // Byte 0 is the low byte of the attributes. Boot0003 was written with 0, so saving has to set
    // the Active flag in the option itself as well as its number in BootOrder.
    EXPECT_EQ((*machine.Nvram().Read(u"Boot0003"))[0], load_option::Active);
    EXPECT_EQ((*machine.Nvram().Read(u"Boot0004"))[0], load_option::Active | load_option::Hidden);
}

TEST(BootPriorityModel, AnOptionMovedBehindTheSeparatorIsDisabledAndPositionsAreDealtAgain)
{
    Machine machine;
    FourOptions boot(machine);
    BootPriorityModel& model = boot.model;

    // '+' on option 2 swaps it with the separator below it.
    std::vector<u16> positions = model.OptionPositions();
    // {1, 2, 4, 3} becomes {1, 3, 4, 2}: the separator is now second, so options 2 and 3 both lie
    // behind it and the cached order gets two markers.
    std::swap(positions[boot.ItemOf(2)], positions[model.SeparatorIndex()]);
    ASSERT_EQ(model.CommitOptionOrder(positions), EFI_SUCCESS);
    EXPECT_EQ(Cached(Variable::BootOrder), Bytes16({1, Marker, Marker, 4}));
    EXPECT_EQ(model.OptionPositions(), (std::vector<u16>{1, 3, 4, 2}));
    EXPECT_EQ(model.ShownCount(), 2);

    // With every option enabled no position lies beyond the list.
    ASSERT_EQ(model.EnableOption(boot.ItemOf(3)), EFI_SUCCESS);
    ASSERT_EQ(model.EnableOption(boot.ItemOf(2)), EFI_SUCCESS);
    EXPECT_EQ(model.OptionPositions(), (std::vector<u16>{1, 3, 2, 4}));
    EXPECT_EQ(Cached(Variable::BootOrder), Bytes16({1, 3, 2, 4}));
    // Option 2 is already enabled by now, and enabling looks among the disabled ones.
    EXPECT_EQ(model.EnableOption(boot.ItemOf(2)), EFI_NOT_FOUND);
}

TEST(BootPriorityModel, AChangeOfTheCachedOrderElsewhereShowsAtTheNextRefresh)
{
    Machine machine;
    FourOptions boot(machine);
    BootPriorityModel& model = boot.model;
    // Nothing was written to the cached order since the model was built, so there is nothing to
    // take over.
    EXPECT_FALSE(model.RefreshOptions());

    // Another page swaps the first two entries.
    ASSERT_EQ(VariableCache().WriteValue(Variable::BootOrder, 0, Bytes16({2})), EFI_SUCCESS);
    EXPECT_TRUE(model.RefreshOptions());
    EXPECT_EQ(model.Enabled()[0], boot.ItemOf(2));
    // The model has four items; a list with fewer positions is refused.
    EXPECT_EQ(model.CommitOptionOrder(std::vector<u16>{1, 2}), EFI_INVALID_PARAMETER);
}

TEST(BootPriorityModel, ALegacyGroupIsReorderedAndItsDevicesDisabledAndEnabledInTheCache)
{
    Machine machine;
    machine.Attach();
    machine.Nvram().Write(u"Boot0001", LoadOption(load_option::Active, u"UEFI Disk"));
    machine.Nvram().Write(u"Boot0002", LoadOption(load_option::Active, u"Hard Drives", true));
    machine.Nvram().Write(u"BootOrder", Bytes16({2, 1}));
    SetupVariables variables;
    ASSERT_EQ(ReadLoadOptions(BootOptionList()), EFI_SUCCESS);
    LoadOptionRecord* legacy = BootOptionList().Find(2);
    ASSERT_TRUE(legacy && legacy->IsLegacy());
    // Device numbers with their names. They are set by hand here, together with the byte offset at
    // which the group starts in LegacyDevOrder.
    legacy->devices = {{3, u"SATA0: Disk A"}, {5, u"SATA1: Disk B"}, {7, u"SATA2: Disk C"}};
    legacy->groupOffset = 0;
    // A hard-disk group of three devices, the third disabled (stored with the high byte set).
    const std::vector<u8> stored = {2, 0, 0, 0, 8, 0, 3, 0, 5, 0, 7, 0xFF};
    // The group is a 32-bit type, a 16-bit length and 16-bit device numbers. The length counts
    // itself: 2 + 3 × 2 = 8.
    machine.Nvram().Write(u"LegacyDevOrder", LegacyOrderVariableGuid, VariableAttributes::StoredForAll, stored);
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    // The cache replaces the disabled 07 FF by the plain marker, so the device's number has to
    // come from the option's device list when it is needed again.
    EXPECT_EQ(Cached(Variable::LegacyDevOrder), (std::vector<u8>{2, 0, 0, 0, 8, 0, 3, 0, 5, 0, 0xFF, 0xFF}));

    BootPriorityModel model;
    ASSERT_EQ(model.Build(), EFI_SUCCESS);
    // The test doesn't depend on which of the two options comes first.
    const u16 item = model.Item(0).optionNumber == 2 ? 0 : 1;
    EXPECT_EQ(model.Item(item).kind, BootItemKind::HardDisk);
    // The text is the name of the first enabled device, not the description "Hard Drives".
    EXPECT_EQ(model.ItemText(item), u"SATA0: Disk A");
    EXPECT_EQ(model.ShownDevices(item), 3);
    // Disks A and B hold 1 and 2, the "Disabled" entry 3 and Disk C 4.
    EXPECT_EQ(model.DevicePositions(item), (std::vector<u16>{1, 2, 4, 3}));

    // Disk B moves to the top, and Disk A behind the "Disabled" entry.
    ASSERT_EQ(model.CommitDeviceOrder(item, std::vector<u16>{3, 1, 4, 2}), EFI_SUCCESS);
    // Position 1 is Disk B and 2 the "Disabled" entry, so device 5 alone stays enabled and the
    // other two slots become markers.
    EXPECT_EQ(Cached(Variable::LegacyDevOrder), (std::vector<u8>{2, 0, 0, 0, 8, 0, 5, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(model.ItemText(item), u"SATA1: Disk B");

    // The index 2 is Disk C's place in the device list, not its position; it joins behind Disk B.
    ASSERT_EQ(model.EnableDevice(item, 2), EFI_SUCCESS);
    EXPECT_EQ(Cached(Variable::LegacyDevOrder), (std::vector<u8>{2, 0, 0, 0, 8, 0, 5, 0, 7, 0, 0xFF, 0xFF}));
    EXPECT_EQ(machine.Nvram().Read(u"LegacyDevOrder", LegacyOrderVariableGuid), stored);

    ASSERT_TRUE(SaveAllChanges(nullptr));
    // On saving, the remaining marker turns back into a device number: Disk A is stored as 03 FF,
    // disabled but not lost.
    EXPECT_EQ(machine.Nvram().Read(u"LegacyDevOrder", LegacyOrderVariableGuid),
              (std::vector<u8>{2, 0, 0, 0, 8, 0, 5, 0, 7, 0, 3, 0xFF}));

    // All devices off: the option's name says so.
    ASSERT_EQ(model.CommitDeviceOrder(item, std::vector<u16>{2, 3, 4, 1}), EFI_SUCCESS);
    // The "Disabled" entry was given position 1, so all three devices lie behind it.
    EXPECT_TRUE(model.Item(item).enabledDevices.empty());
    EXPECT_EQ(model.ItemText(item), LoadHiiString(Str::DisabledInBbsOrder));
    EXPECT_EQ(Cached(Variable::LegacyDevOrder),
              (std::vector<u8>{2, 0, 0, 0, 8, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    BootOptionList().Options().clear();
}

TEST(BootPriorityModel, ADamagedGroupOrNoOptionsBuildsAListThatEditsNothing)
{
    Machine machine;
    machine.Attach();
    SetupVariables variables;
    BootOptionList().Options().clear();
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    BootPriorityModel model;
    ASSERT_EQ(model.Build(), EFI_SUCCESS);
    EXPECT_TRUE(model.Empty());
    EXPECT_FALSE(model.RefreshOptions());

    machine.Nvram().Write(u"Boot0002", LoadOption(load_option::Active, u"Hard Drives", true));
    machine.Nvram().Write(u"BootOrder", Bytes16({2}));
    ASSERT_EQ(ReadLoadOptions(BootOptionList()), EFI_SUCCESS);
    BootOptionList().Find(2)->devices = {{3, u"Disk A"}};
    BootOptionList().Find(2)->groupOffset = 40;  // Beyond the value.
    machine.Nvram().Write(u"LegacyDevOrder", LegacyOrderVariableGuid, VariableAttributes::StoredForAll,
                          std::vector<u8>{2, 0, 0, 0, 4, 0, 3, 0});
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    // The same model is built again and now holds the new option in place of the empty list.
    ASSERT_EQ(model.Build(), EFI_SUCCESS);
    // The option has the same BBS node as the hard-disk one above, but its group can't be read at
    // offset 40 of an 8-byte value, so the kind falls back.
    EXPECT_EQ(model.Item(0).kind, BootItemKind::OtherLegacy);
    // The edit has to fail before it touches the cache, whose bytes are compared next.
    EXPECT_EQ(model.CommitDeviceOrder(0, std::vector<u16>{1, 2}), EFI_COMPROMISED_DATA);
    EXPECT_EQ(Cached(Variable::LegacyDevOrder), (std::vector<u8>{2, 0, 0, 0, 4, 0, 3, 0}));
    BootOptionList().Options().clear();
}

}  // namespace
