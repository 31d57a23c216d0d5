#include <gtest/gtest.h>
#include <string>

#include "core/driver/Attach.h"
#include "core/support/Hooks.h"

namespace {

std::string& Calls()
{
    static std::string calls;
    return calls;
}

template <char Name, int Result>
int Member()
{
    Calls() += Name;
    return Result;
}

int ByDefault()
{
    Calls() += 'd';
    return -1;
}

struct Record {
    int value;
};

template <char Name>
int Changes(Record record)
{
    Calls() += static_cast<char>('0' + record.value);
    record.value = 9;
    return record.value;
}

template <char Name, bool Asks>
bool Asking()
{
    Calls() += Name;
    return Asks;
}

constexpr HookPoint<int()> LeftOut{};
constinit const HookPoint<int()> Empty = Attach<>();
constinit const HookPoint<int()> TwoMembers = Attach<Member<'a', 1>, Member<'b', 2>>();
constinit const HookPoint<int(Record)> TwoChangers = Attach<Changes<'a'>, Changes<'b'>>();
constinit const HookPoint<bool()> NoneAsks = Attach<Asking<'a', false>, Asking<'b', false>>();
constinit const HookPoint<bool()> LastAsks = Attach<Asking<'a', false>, Asking<'b', false>, Asking<'c', true>>();
constinit const HookPoint<bool()> FirstAsks = Attach<Asking<'a', true>, Asking<'b', false>>();

class Hooks : public testing::Test {
protected:
    void SetUp() override { Calls().clear(); }
};

TEST_F(Hooks, TheDefaultRunsOnlyForARowThatIsLeftOut)
{
    EXPECT_EQ(CallHook(LeftOut, ByDefault), -1);
    EXPECT_EQ(Calls(), "d");

    Calls().clear();
    EXPECT_EQ(CallHook(Empty, ByDefault), 0);
    EXPECT_EQ(Calls(), "");
}

TEST_F(Hooks, MembersRunInTableOrderAndTheLastResultCounts)
{
    EXPECT_EQ(CallHook(TwoMembers, ByDefault), 2);
    EXPECT_EQ(Calls(), "ab");
}

TEST_F(Hooks, EachMemberGetsItsOwnCopyOfTheArguments)
{
    EXPECT_EQ(CallHook(TwoChangers, [](Record) { return 0; }, Record{3}), 9);
    EXPECT_EQ(Calls(), "33");
}

TEST_F(Hooks, ConsolesReadyAsksWhenAnyMemberAsksAndRunsThemAll)
{
    const struct {
        const HookPoint<bool()>& point;
        bool asks;
        const char* calls;
    } cases[] = {
        {HookPoint<bool()>{}, false, ""},
        {NoneAsks, false, "ab"},
        {LastAsks, true, "abc"},
        {FirstAsks, true, "ab"},
    };
    for (const auto& row : cases) {
        Calls().clear();
        EXPECT_EQ(RunConsolesReadyHook(row.point), row.asks) << row.calls;
        EXPECT_EQ(Calls(), row.calls);
    }
}

TEST(HookTable, EveryHookPointHasARow)
{
    // With a row, a hook point runs what the table attaches; only without one would the engine's default run.
    const bool rows[] = {
        HookDrawPostLogo.inTable,
        HookConsolesReady.inTable,
        HookBeforeUserInterface.inTable,
        HookBeforeBootOptions.inTable,
        HookDriverEntry.inTable,
        HookPostFlowStart.inTable,
        HookMapKey.inTable,
        HookCheckPostHotkeys.inTable,
        HookBeforeLegacyBoot.inTable,
        HookAfterLegacyBoot.inTable,
        HookBeforeEfiBoot.inTable,
        HookAfterEfiBoot.inTable,
        HookAfterSaveChanges.inTable,
        HookAfterLoadDefaults.inTable,
        HookPostWaitTick.inTable,
        HookSpare10.inTable,
        HookSpare11.inTable,
        HookSpare12.inTable,
        HookSpare13.inTable,
        HookEncodePassword.inTable,
        HookControlColors.inTable,
        HookUnhandledKey.inTable,
        HookAfterRestoreUserDefaults.inTable,
        HookAfterBuildDefaults.inTable,
        HookAfterDiscardChanges.inTable,
        HookAfterVariableWrite.inTable,
        HookShowBootMenu.inTable,
        HookBootMenuChoice.inTable,
        HookLoadDefaults.inTable,
        HookBeforeSetupReset.inTable,
        HookMapPointer.inTable,
        HookBeforeBootMenuEntry.inTable,
        HookPostScreenDone.inTable,
        HookEnterSetup.inTable,
        HookTextPostScreen.inTable,
        HookPointerService.inTable,
        HookQuietBootTab.inTable,
    };
    EXPECT_EQ(std::size(rows), 0x25u);
    for (usize id = 1; id <= std::size(rows); ++id)
        EXPECT_TRUE(rows[id - 1]) << "hook 0x" << std::hex << id;
}

}  // namespace
