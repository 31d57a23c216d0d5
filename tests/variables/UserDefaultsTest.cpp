#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "core/forms/FormLists.h"
#include "core/support/ByteReader.h"
#include "core/variables/UserDefaults.h"
#include "tests/firmware/Machine.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace testing_variables;
using hosted::Machine;

constexpr u32 Tuning = 16;

std::vector<u8> Entry(u32 index, std::u16string_view name, std::vector<u8> data)
{
    UserDefaultsEntry entry{index, static_cast<u16>(data.size()), BoardGuid, {}};
    StoreText(entry.name, name);
    std::vector<u8> bytes(sizeof(entry));
    std::memcpy(bytes.data(), &entry, sizeof(entry));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

std::vector<u8> Record(u32 count, std::initializer_list<std::vector<u8>> entries)
{
    std::vector<u8> record(4);
    std::memcpy(record.data(), &count, sizeof(count));
    for (const auto& entry : entries)
        record.insert(record.end(), entry.begin(), entry.end());
    return record;
}

TEST(UserDefaults, TheRecordHoldsEveryVariableButItselfTheOrdersAndTheCounts)
{
    Machine machine;
    machine.Attach();
    std::vector<VariableSpec> list = BoardVariables();
    list[20] = {.name = u"", .size = 1, .flags = VariableFlags::CacheOnly, .varstoreId = QuestionValueStoreBase + 5};
    SetupVariables variables(list);
    machine.Nvram().Write(u"Tuning", BoardGuid, VariableAttributes::StoredForAll, std::vector<u8>{1, 2, 3, 4});
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    ASSERT_EQ(SaveUserDefaults(), EFI_SUCCESS);

    const auto record = machine.Nvram().Read(u"UserDefaults", BoardGuid);
    ASSERT_TRUE(record);
    ByteReader in(*record);
    const u32 count = *in.Read<u32>();
    std::set<u32> stored;
    for (u32 n = 0; n < count; ++n) {
        const auto entry = *in.Read<UserDefaultsEntry>();
        const Bytes data = *in.Take(entry.size);
        stored.insert(entry.variableIndex);
        if (entry.variableIndex == Tuning) {
            EXPECT_EQ(FieldText(entry.name), u"Tuning");
            EXPECT_EQ(std::vector<u8>(data.begin(), data.end()), std::vector<u8>({1, 2, 3, 4}));
        }
    }
    EXPECT_TRUE(in.AtEnd());
    std::set<u32> expected;
    for (u32 index = 0; index < 24; ++index)
        if (index != 3 && index != 4 && index != 7 && index != 8 && index != 11 && index != 12 && index != 20)
            expected.insert(index);
    EXPECT_EQ(stored, expected);

    machine.Nvram().FailWrites(EFI_DEVICE_ERROR);
    EXPECT_EQ(SaveUserDefaults(), EFI_DEVICE_ERROR);
}

TEST(UserDefaults, EntriesAreMatchedByNameAndSizeWhereverTheVariableNowStands)
{
    Machine machine;
    machine.Attach();
    SetupVariables variables;
    // Saved when "Tuning" stood at index 2, with an entry of another size and a count that promises more.
    machine.Nvram().Write(u"UserDefaults", BoardGuid, VariableAttributes::StoredForAll,
                          Record(5, {Entry(2, u"Tuning", {9, 8, 7, 6}), Entry(9, u"FillerJ", {1, 2, 3, 4, 5, 6})}));
    machine.Nvram().Write(u"FillerJ", BoardGuid, VariableAttributes::StoredForAll, std::vector<u8>{0, 0, 0, 0});
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);

    RestoreUserDefaults();
    EXPECT_EQ(ValueOf(Tuning), std::vector<u8>({9, 8, 7, 6}));
    EXPECT_EQ(ValueOf(9), std::vector<u8>({0, 0, 0, 0}));
    EXPECT_TRUE(VariableCache().changesPending);
    EXPECT_TRUE(SetupExit().resetRequired);
    // Only the cache changed.
    EXPECT_EQ(machine.Nvram().Read(u"Tuning", BoardGuid), std::nullopt);
}

}  // namespace
