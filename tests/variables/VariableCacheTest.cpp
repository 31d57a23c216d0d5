#include <gtest/gtest.h>
#include <vector>

#include "core/support/Languages.h"
#include "tests/firmware/Machine.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace testing_variables;
using hosted::Machine;

constexpr u32 Filler = 2;  // A variable of the board's own.
constexpr u32 Count = 12;  // Writes of it are no edits.
constexpr u32 Tuning = 16;

std::vector<u8> Text(std::string_view text)
{
    std::vector<u8> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

void Store(Machine& machine, u32 index, std::vector<u8> value)
{
    machine.Nvram().Write(FieldText(VariableRecord(index).name), VariableRecord(index).guid,
                          VariableAttributes::StoredForAll, value);
}

TEST(VariableCache, ReadsPastTheEndGiveZerosAndWritesPastItGrowTheValue)
{
    Machine machine;
    machine.Attach();
    SetupVariables variables;
    Store(machine, Filler, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    Store(machine, Tuning, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);

    std::array<u8, 4> read{0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_EQ(VariableCache().ReadValue(Filler, 10, read), EFI_SUCCESS);
    EXPECT_EQ(read, (std::array<u8, 4>{10, 11, 0, 0}));
    ASSERT_EQ(VariableCache().ReadValue(Filler, 40, read), EFI_SUCCESS);
    EXPECT_EQ(read, (std::array<u8, 4>{}));

    ASSERT_EQ(VariableCache().WriteValue(Tuning, 20, std::vector<u8>{0xAA, 0xBB}), EFI_SUCCESS);
    std::vector<u8> grown = {1, 2, 3, 4, 5, 6, 7, 8};
    grown.resize(20);
    grown.insert(grown.end(), {0xAA, 0xBB});
    EXPECT_EQ(ValueOf(Tuning), grown);
    // Storage is written only when the user saves.
    EXPECT_EQ(machine.Nvram().Read(u"Tuning", BoardGuid), std::vector<u8>({1, 2, 3, 4, 5, 6, 7, 8}));

    EXPECT_EQ(VariableCache().ReadValue(40, 0, read), EFI_INVALID_PARAMETER);
    EXPECT_EQ(VariableCache().WriteValue(40, 0, read), EFI_INVALID_PARAMETER);
}

TEST(VariableCache, OnlyWritesOfEditableVariablesSetTheChangeFlags)
{
    Machine machine;
    machine.Attach();
    SetupVariables variables;
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);

    ASSERT_EQ(VariableCache().WriteValue(Count, 0, std::vector<u8>{3}), EFI_SUCCESS);
    EXPECT_EQ(ValueOf(Count), std::vector<u8>{3});
    EXPECT_FALSE(VariableCache().changesPending);
    ASSERT_EQ(VariableCache().WriteValue(Tuning, 0, std::vector<u8>{3}), EFI_SUCCESS);
    EXPECT_TRUE(VariableCache().changesPending);
    EXPECT_TRUE(VariableCache().valuesChanged);
}

TEST(VariableCache, TheLanguageIsStoredAtOnceAndADiscardBringsBackTheOneLastStored)
{
    Machine machine;
    machine.Attach();
    machine.Nvram().Write(u"PlatformLang", Text("en-US"));
    SetupVariables variables;
    ScriptedScreen screen;
    for (const char* code : {"en-US", "de-DE", "ja-JP"})
        LanguageList().push_back({.code = code});
    ASSERT_EQ(LoadDefaultCopies(), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);

    ASSERT_EQ(VariableCache().WriteValue(Variable::Language, 0, Bytes16({2})), EFI_SUCCESS);
    EXPECT_EQ(machine.Nvram().Read(u"PlatformLang"), Text("ja-JP"));
    EXPECT_EQ(CurrentLanguage(), "ja-JP");
    std::array<u8, 2> index{};
    ASSERT_EQ(VariableCache().ReadValue(Variable::Language, 0, index), EFI_SUCCESS);
    EXPECT_EQ(index, (std::array<u8, 2>{2, 0}));
    EXPECT_EQ(VariableCache().WriteValue(Variable::Language, 0, Bytes16({3})), EFI_INVALID_PARAMETER);

    DiscardChanges(false);
    EXPECT_EQ(machine.Nvram().Read(u"PlatformLang"), Text("en-US"));
    EXPECT_EQ(CurrentLanguage(), "en-US");
    EXPECT_GE(screen.refreshes, 2u);

    // After a save, the saved language is the one that stays.
    ASSERT_EQ(VariableCache().WriteValue(Variable::Language, 0, Bytes16({1})), EFI_SUCCESS);
    ASSERT_TRUE(SaveAllChanges(nullptr));
    DiscardChanges(false);
    EXPECT_EQ(machine.Nvram().Read(u"PlatformLang"), Text("de-DE"));
}

TEST(VariableCache, AVariableThatStorageLacksStartsWithItsSeed)
{
    Machine machine;
    machine.Attach();
    SetupVariables variables;
    Store(machine, Tuning, {7, 7, 7, 7});
    ASSERT_EQ(InitDefaultValues(), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().StandardDefaults().Write(Filler, 0, std::vector<u8>{5, 5}), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().StandardDefaults().Write(Tuning, 0, std::vector<u8>{5, 5}), EFI_SUCCESS);

    ASSERT_EQ(VariableCache().Build(&VariableCache().StandardDefaults()), EFI_SUCCESS);
    EXPECT_EQ(ValueOf(Filler), std::vector<u8>({5, 5}));
    EXPECT_EQ(ValueOf(Tuning), std::vector<u8>({7, 7, 7, 7}));
}

TEST(VariableCache, VariablesOfAnArrivingPackageKeepTheirStoredValues)
{
    Machine machine;
    machine.Attach();
    std::vector<VariableSpec> list = BoardVariables();
    SetupVariables variables(list, {{.variable = 24, .offset = 0, .manufacturing = {1}, .standard = {2}},
                                    {.variable = 25, .offset = 1, .manufacturing = {1}, .standard = {2}}});
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);

    list.push_back({.name = u"DriverStored", .size = 2, .flags = VariableFlags::EfiVarstore});
    list.push_back({.name = u"DriverNew", .size = 2, .flags = VariableFlags::EfiVarstore});
    machine.Nvram().Write(u"DriverStored", BoardGuid, VariableAttributes::StoredForAll, std::vector<u8>{9, 9});
    variables.Reinstall(list);
    ASSERT_EQ(VariableCache().AddVariables(24), EFI_SUCCESS);
    VariableCache().ApplyPageControlDefaults(OwnSetupData().Current().Page(0), 24);

    EXPECT_EQ(ValueOf(24), std::vector<u8>({9, 9}));
    EXPECT_EQ(ValueOf(25), std::vector<u8>({0, 2}));
    EXPECT_EQ(VariableCache().StandardDefaults()[24][0], 2);
    EXPECT_EQ(VariableCache().ManufacturingDefaults()[24][0], 1);
}

}  // namespace
