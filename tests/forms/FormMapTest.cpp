#include <gtest/gtest.h>
#include <vector>

#include "core/forms/ExpressionData.h"
#include "core/forms/Notifications.h"
#include "tests/forms/ConfigDriver.h"
#include "tests/forms/LoadedForms.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace testing_variables;

constexpr Guid MappedForms = "2A3B4C5D-6E7F-4809-91A2-B3C4D5E6F708"_guid;
constexpr Guid StandardMethod = "3BD2F4EC-E524-46E4-A9D8-510117425562"_guid;
constexpr QuestionId Speed = 0x20;

TEST(FormMap, AReadInTheQuestionsScopeGivesItItsValueWhenItsConditionsAreEvaluated)
{
    forms_test::MachineWithForms board;
    SetupVariables boardVariables;
    SetQuestionServices(nullptr);
    IfrBuilder ifr;
    ifr.FormSet({.guid = MappedForms, .title = u"Mapped", .help = u"A driver's mapped settings"}, [&] {
        ifr.VarStore(1, MappedForms, "Mapped", 4);
        ifr.FormMap(1, {{.title = u"Standard", .method = StandardMethod}}, [&] {
            ifr.Numeric({.prompt = u"Link Speed", .help = u"In Gb/s.", .id = Speed, .varStore = 1, .offset = 1},
                        IfrNumericSize::Size1, {.minimum = 0, .maximum = 100, .step = 1}, 0, [&] {
                            // The whole expression in the READ's scope counts, not its first opcode.
                            ifr.Scope(IfrOpcode::Read, {}, [&] { ifr.Uint8(20).Uint8(5).Op(IfrOpcode::Add); });
                        });
        });
    });
    ConfigDriver driver(board.machine, std::vector<u8>(4), *ifr.PackageList(MappedForms));
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);

    const SetupControlRecord* question = nullptr;
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 page = 0; page < lists.pages.size() && !question; ++page)
        for (u32 i = 0; lists.pages[page].package == driver.package && i < lists.Page(page).ControlCount(); ++i)
            if (lists.Page(page).Control(i).questionId == Speed)
                question = &lists.Page(page).Control(i);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(Has(question->flags, ControlFlags::ValueFromFormMap));
    EXPECT_EQ(EvaluateControlCondition(*question), ConditionState::Active);
    u8 value = 0;
    VariableCache().ReadValue(question->variableIndex, 1, MutableBytesOf(value));
    EXPECT_EQ(value, 25);
}

}  // namespace
