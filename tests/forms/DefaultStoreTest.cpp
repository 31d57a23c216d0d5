/*
 * Applies default stores to a driver's page and checks which bytes of the variable cache change.
 * The page has four one-byte questions at offsets 0 to 3 of one store: one with a default for
 * store 2, one with a plain default, one with none and one whose default is an expression. The
 * forms are loaded first, then the cache is built, and bytes are set to 3 beforehand so that a
 * written default stands out.
 */
#include <gtest/gtest.h>
#include <vector>

#include "core/forms/ConditionChecks.h"
#include "core/forms/Notifications.h"
#include "tests/forms/ConfigDriver.h"
#include "tests/forms/LoadedForms.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace testing_variables;

constexpr Guid PowerForms = "4C5D6E7F-8091-4A2B-B3C4-D5E6F708192A"_guid;
// 0 and 1 are taken by the standard and the manufacturing store.
constexpr u16 Performance = 2;

// A driver's power page: one question with a default of the "Performance" store and one with a standard default.
TEST(DefaultStores, AResetButtonWritesOnlyTheDefaultsOfItsStore)
{
    forms_test::MachineWithForms board;
    SetupVariables boardVariables;
    SetQuestionServices(nullptr);
    IfrBuilder ifr;
    ifr.FormSet({.guid = PowerForms, .title = u"Power", .help = u"A driver's power settings"}, [&] {
        ifr.DefaultStore(u"Performance", Performance);
        ifr.VarStore(1, PowerForms, "Power", 4);
        ifr.Form(1, u"Power", [&] {
            ifr.Numeric({.prompt = u"Fan Curve", .id = 0x30, .varStore = 1, .offset = 0}, IfrNumericSize::Size1,
                        {.minimum = 0, .maximum = 9, .step = 1}, 0, [&] { ifr.Default(7, Performance); });
            ifr.Numeric({.prompt = u"Turbo Ratio", .id = 0x31, .varStore = 1, .offset = 1}, IfrNumericSize::Size1,
                        {.minimum = 0, .maximum = 60, .step = 1}, 0, [&] { ifr.Default(42); });
            ifr.Numeric({.prompt = u"Idle State", .id = 0x32, .varStore = 1, .offset = 2}, IfrNumericSize::Size1,
                        {.minimum = 0, .maximum = 9, .step = 1});
            // Pushes 40 and 2 and adds them, so the default is 42.
            ifr.Numeric({.prompt = u"Boost Limit", .id = 0x33, .varStore = 1, .offset = 3}, IfrNumericSize::Size1,
                        {.minimum = 0, .maximum = 200, .step = 1}, 0,
                        [&] { ifr.DefaultFromExpression(0, [&] { ifr.Uint8(40).Uint8(2).Op(IfrOpcode::Add); }); });
            ifr.ResetButton(u"Performance", u"Sets the fastest values.", Performance);
        });
    });
    ConfigDriver driver(board.machine, std::vector<u8>{1, 1, 1, 1}, *ifr.PackageList(PowerForms));
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);

    // Searches the pages of the driver's own package, and gives null when no control there has the
    // id.
    const auto find = [&](QuestionId id) -> const SetupControlRecord* {
        const SetupLists& lists = OwnSetupData().Current();
        for (u32 page = 0; page < lists.pages.size(); ++page)
            for (u32 i = 0; lists.pages[page].package == driver.package && i < lists.Page(page).ControlCount(); ++i)
                if (lists.Page(page).Control(i).questionId == id)
                    return &lists.Page(page).Control(i);
        return nullptr;
    };
    const SetupControlRecord* fan = find(0x30);
    ASSERT_NE(fan, nullptr);
    const auto boost = EvaluateDefaultValue(*find(0x33));
    ASSERT_TRUE(boost);
    EXPECT_EQ(std::vector<u8>(boost->begin(), boost->end()), std::vector<u8>{42});
    const u32 variable = fan->variableIndex;
    ASSERT_EQ(VariableCache().WriteValue(variable, 0, std::vector<u8>{3, 3, 3}), EFI_SUCCESS);

    // The control stands for its whole page. Only Fan Curve has a default of store 2, so 3, 3, 3
    // becomes 7, 3, 3.
    EXPECT_EQ(ApplyDefaultStoreToPage(*fan, Performance), EFI_SUCCESS);
    std::vector<u8> values(3);
    VariableCache().ReadValue(variable, 0, values);
    EXPECT_EQ(values, (std::vector<u8>{7, 3, 3}));
    EXPECT_EQ(driver.bytes, (std::vector<u8>{1, 1, 1, 1})) << "nothing is stored before a save";

    ASSERT_EQ(VariableCache().WriteValue(variable, 0, std::vector<u8>{3, 3, 3}), EFI_SUCCESS);
    EXPECT_EQ(ApplyDefaultStoreToPage(*fan, 5), EFI_SUCCESS);
    VariableCache().ReadValue(variable, 0, values);
    EXPECT_EQ(values, (std::vector<u8>{3, 3, 3})) << "no question has a default of another store";

    ASSERT_EQ(VariableCache().WriteValue(variable, 0, std::vector<u8>{3, 3, 3, 3}), EFI_SUCCESS);
    // Resized first, so that an entry for the variable exists to write to. The 9 written next
    // differs from the expected 42 and shows whether the copy is touched.
    ASSERT_EQ(VariableCache().StandardDefaults().Resize(VariableCount()), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().StandardDefaults().Write(variable, 3, std::vector<u8>{9}), EFI_SUCCESS);
    EXPECT_EQ(ApplyDefaultStoreToPage(*fan, IfrDefaultStandard), EFI_SUCCESS);
    values.resize(4);
    VariableCache().ReadValue(variable, 0, values);
    // Fan Curve keeps 3, as its default belongs to store 2, and Idle State has none; the 42s come
    // from Turbo Ratio's default and from 40 + 2.
    EXPECT_EQ(values, (std::vector<u8>{3, 42, 3, 42})) << "an expression's default is its result, not its first term";
    EXPECT_EQ(VariableCache().StandardDefaults()[variable][3], 9) << "store 0 leaves the defaults copy";

    // Store 1 also keeps the expression's result as the standard default.
    EXPECT_EQ(ApplyDefaultStoreToPage(*fan, IfrDefaultManufacturing), EFI_SUCCESS);
    EXPECT_EQ(VariableCache().StandardDefaults()[variable][3], 42);
}

}  // namespace
