#include <gtest/gtest.h>
#include <vector>

#include "strings/Saving.h"
#include "tests/firmware/Machine.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace testing_variables;
using hosted::Machine;

constexpr u32 Filler = 2;
constexpr u32 Tuning = 16;  // Its varstore id takes the save-while-reset mark.

std::optional<std::vector<u8>> Stored(Machine& machine, std::u16string_view name)
{
    return machine.Nvram().Read(name, BoardGuid);
}

class Saving : public testing::Test {
protected:
    Saving()
    {
        machine.Attach();
        machine.Nvram().Write(u"Setup", BoardGuid, VariableAttributes::StoredForAll, std::vector<u8>(8, 0));
        machine.Nvram().Write(u"FillerC", BoardGuid, VariableAttributes::StoredForAll, std::vector<u8>{1, 1});
        machine.Nvram().Write(u"Tuning", BoardGuid, VariableAttributes::StoredForAll, std::vector<u8>{0, 0, 0, 0});
        variables.emplace();
        screen.emplace();
        EXPECT_EQ(VariableCache().Build(), EFI_SUCCESS);
    }

    Machine machine;
    std::optional<SetupVariables> variables;
    std::optional<ScriptedScreen> screen;
};

TEST_F(Saving, AChangedVariableThatCannotBeWrittenKeepsSetupOpenAndTheEditPending)
{
    // A locked variable that nobody changed does not block saving.
    machine.Nvram().Protect(u"FillerC", BoardGuid);
    ASSERT_EQ(VariableCache().WriteValue(Tuning, 0, std::vector<u8>{5}), EFI_SUCCESS);
    EXPECT_TRUE(SaveAllChanges(nullptr));
    EXPECT_EQ(Stored(machine, u"Tuning"), std::vector<u8>({5, 0, 0, 0}));
    EXPECT_FALSE(VariableCache().changesPending);

    machine.Nvram().Protect(u"Setup", BoardGuid);
    ASSERT_EQ(VariableCache().WriteValue(Variable::Setup, 0, std::vector<u8>{7}), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().WriteValue(Tuning, 0, std::vector<u8>{6}), EFI_SUCCESS);
    screen->quit = false;
    RunExitAction(static_cast<u64>(ExitAction::SaveAndExit));
    EXPECT_FALSE(screen->quit);
    EXPECT_EQ(screen->reported, std::vector<StringId>{Str::SomeSettingsNotSaved});
    EXPECT_TRUE(VariableCache().changesPending);
    EXPECT_EQ(Stored(machine, u"Tuning"), std::vector<u8>({6, 0, 0, 0}));
    EXPECT_EQ(ValueOf(Variable::Setup)[0], 7);
}

TEST_F(Saving, ADiscardClearsTheResetThatLoadingDefaultsRequiredUnlessSomethingWasSaved)
{
    ASSERT_TRUE(LoadDefaults(VariableCache().StandardDefaults(), nullptr));
    EXPECT_TRUE(SetupExit().resetRequired);
    DiscardChanges(false);
    EXPECT_FALSE(SetupExit().resetRequired);

    ASSERT_TRUE(LoadDefaults(VariableCache().StandardDefaults(), nullptr));
    RunExitAction(static_cast<u64>(ExitAction::SaveValues));
    EXPECT_TRUE(SetupExit().somethingSaved);
    DiscardChanges(false);
    EXPECT_TRUE(SetupExit().resetRequired);
}

TEST_F(Saving, ASaveWhileAResetIsRequiredMarksItsVariable)
{
    SetupExit().resetRequired = true;
    ASSERT_TRUE(SaveAllChanges(nullptr));
    EXPECT_EQ(Stored(machine, u"Tuning"), std::vector<u8>({1, 0, 0, 0}));
}

TEST_F(Saving, TheExitActionsAskAndLeaveAsTheySay)
{
    ASSERT_EQ(VariableCache().WriteValue(Filler, 0, std::vector<u8>{4}), EFI_SUCCESS);
    screen->answer = false;
    RunExitAction(static_cast<u64>(ExitAction::DiscardAndExit));
    EXPECT_FALSE(screen->quit);
    EXPECT_EQ(screen->asked, std::vector<StringId>{Str::DiscardAndExitQuestion});

    // Leaving without rereading keeps the edit in the cache; the reset throws it away.
    screen->answer = true;
    RunExitAction(static_cast<u64>(ExitAction::QuitWithoutRereading));
    EXPECT_TRUE(screen->quit);
    EXPECT_TRUE(SetupExit().resetRequired);
    EXPECT_EQ(ValueOf(Filler), std::vector<u8>({4, 1}));

    screen->quit = false;
    RunExitAction(static_cast<u64>(ExitAction::DiscardAndExit));
    EXPECT_TRUE(screen->quit);
    EXPECT_EQ(ValueOf(Filler), std::vector<u8>({1, 1}));
    EXPECT_EQ(Stored(machine, u"FillerC"), std::vector<u8>({1, 1}));

    screen->quit = false;
    RunExitAction(0x42);
    EXPECT_FALSE(screen->quit);
}

TEST(LoadingDefaults, OnlyADriverThatSucceedsHasSuppliedTheDefault)
{
    Machine machine;
    machine.Attach();
    machine.Nvram().Write(u"Tuning", BoardGuid, VariableAttributes::StoredForAll, std::vector<u8>{0, 0, 0, 0});
    SetupVariables variables(BoardVariables(), {{.variable = Tuning,
                                                 .offset = 0,
                                                 .manufacturing = {1},
                                                 .standard = {5},
                                                 .flags = ControlFlags::Valid | ControlFlags::CallsDriver},
                                                {.variable = Tuning,
                                                 .offset = 1,
                                                 .manufacturing = {1},
                                                 .standard = {6},
                                                 .flags = ControlFlags::Valid | ControlFlags::CallsDriver}});
    variables.driver = [](QuestionId question, BrowserAction action) {
        if (action != BrowserAction::DefaultStandard)
            return EFI_SUCCESS;
        return question == 1 ? EFI_SUCCESS : EFI_ACCESS_DENIED;
    };
    ASSERT_EQ(LoadDefaultCopies(), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);

    ASSERT_TRUE(LoadDefaults(VariableCache().StandardDefaults(), nullptr));
    EXPECT_EQ(ValueOf(Tuning), std::vector<u8>({0, 6, 0, 0}));
    using Call = std::pair<QuestionId, BrowserAction>;
    EXPECT_EQ(variables.calls, (std::vector<Call>{{1, BrowserAction::DefaultStandard},
                                                  {2, BrowserAction::DefaultStandard},
                                                  {2, BrowserAction::Changed}}));
    EXPECT_TRUE(VariableCache().changesPending);
}

}  // namespace
