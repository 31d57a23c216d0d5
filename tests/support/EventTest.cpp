#include <gtest/gtest.h>

#include "core/support/Event.h"
#include "core/support/Protocols.h"
#include "tests/firmware/Machine.h"

using namespace std::chrono_literals;

namespace {

constexpr Guid SomeGroup = "6F2C4C0B-2B1E-4E57-9E3A-7D4C51A0B1D2"_guid;
constexpr Guid SomeProtocol = "0D1E7F3A-5B9C-4A61-8E2D-3C7B9A4F6E15"_guid;

TEST(Event, APeriodicTimerFiresOnTheClockUntilItsOwnerGoesAway)
{
    Machine machine;
    machine.Attach();
    const usize mark = machine.Events().Mark();
    int ticks = 0;
    {
        auto timer = StartTimerEvent(TimerType::Periodic, Milliseconds(100), [&] { ++ticks; });
        ASSERT_TRUE(timer);
        machine.Advance(350ms);
        EXPECT_EQ(ticks, 3);

        // A moved timer keeps its notify function.
        Event moved = *std::move(timer);
        machine.Advance(100ms);
        EXPECT_EQ(ticks, 4);
    }
    machine.Advance(1s);
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(machine.Events().OpenSince(mark).empty());
}

TEST(Event, ANotifyFunctionMayCloseItsOwnEvent)
{
    Machine machine;
    machine.Attach();
    Event timer;
    int calls = 0;
    timer = *StartTimerEvent(TimerType::Periodic, Milliseconds(10), [&] {
        timer.Close();
        ++calls;  // The function's captures outlive the close.
    });
    machine.Advance(100ms);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(timer);
}

TEST(Event, ATimerThatCannotBeSetIsClosedAgain)
{
    Machine machine;
    machine.Attach();
    const usize mark = machine.Events().Mark();
    const auto timer = StartTimerEvent(static_cast<TimerType>(7), Milliseconds(1));
    EXPECT_EQ(StatusOf(timer), EFI_INVALID_PARAMETER);
    EXPECT_TRUE(machine.Events().OpenSince(mark).empty());
}

TEST(Event, ATimerWithoutNotifyIsCheckedAndTheCheckClearsIt)
{
    Machine machine;
    machine.Attach();
    const auto timer = StartTimerEvent(TimerType::Relative, Milliseconds(50));
    ASSERT_TRUE(timer);
    EXPECT_FALSE(timer->Check());
    machine.Advance(50ms);
    EXPECT_TRUE(timer->Check());
    EXPECT_FALSE(timer->Check());

    // Cancelled before it falls due, it never fires.
    ASSERT_EQ(timer->SetTimer(TimerType::Relative, Milliseconds(50)), EFI_SUCCESS);
    ASSERT_EQ(timer->CancelTimer(), EFI_SUCCESS);
    machine.Advance(100ms);
    EXPECT_FALSE(timer->Check());
}

TEST(Event, GroupsAndProtocolsWakeTheirListeners)
{
    Machine machine;
    machine.Attach();
    int grouped = 0;
    int installed = 0;
    const auto member = Event::CreateInGroup(SomeGroup, [&] { ++grouped; });
    const auto listener = Event::CreateForProtocol(SomeProtocol, [&] { ++installed; });
    ASSERT_TRUE(member && listener);

    EXPECT_EQ(SignalEventGroup(SomeGroup), EFI_SUCCESS);
    EXPECT_EQ(grouped, 1);

    SignalProtocolEvent(SomeProtocol);
    EXPECT_EQ(installed, 1);
    // The signal leaves nothing installed behind.
    EXPECT_TRUE(machine.Protocols().HandlesWith(SomeProtocol).empty());
    EXPECT_EQ(StatusOf(LocateInterface(SomeProtocol)), EFI_NOT_FOUND);
}

TEST(Event, AWaitableEventIsReadyWhenItsPollSaysSo)
{
    Machine machine;
    machine.Attach();
    bool ready = false;
    Event waitable;
    waitable = *Event::CreateWaitable([&] {
        if (ready)
            waitable.Signal();
    });
    EXPECT_FALSE(waitable.Check());
    ready = true;
    EXPECT_TRUE(waitable.Check());
}

TEST(PriorityScope, ARaisedScopeHoldsOffTimersAndAnInnerLowerOneChangesNothing)
{
    Machine machine;
    machine.Attach();
    int ticks = 0;
    const auto timer = StartTimerEvent(TimerType::Periodic, Milliseconds(10), [&] { ++ticks; });
    ASSERT_TRUE(timer);
    {
        const RaisedTpl notify(Tpl::Notify);
        EXPECT_EQ(CurrentTpl(), Tpl::Notify);
        {
            const RaisedTpl callback(Tpl::Callback);
            EXPECT_EQ(CurrentTpl(), Tpl::Notify);
        }
        EXPECT_EQ(CurrentTpl(), Tpl::Notify);
        machine.Advance(25ms);
        EXPECT_EQ(ticks, 0);
    }
    EXPECT_EQ(CurrentTpl(), Tpl::Application);
    EXPECT_GE(ticks, 1);
}

TEST(PriorityScope, AnApplicationScopeLetsTimersRunInsideACallback)
{
    Machine machine;
    machine.Attach();
    int ticks = 0;
    const auto timer = StartTimerEvent(TimerType::Periodic, Milliseconds(10), [&] { ++ticks; });
    ASSERT_TRUE(timer);
    const RaisedTpl callback(Tpl::Callback);
    {
        const ApplicationTpl application;
        EXPECT_EQ(CurrentTpl(), Tpl::Application);
        machine.Advance(20ms);
        EXPECT_EQ(ticks, 2);
    }
    EXPECT_EQ(CurrentTpl(), Tpl::Callback);
    machine.Advance(20ms);
    EXPECT_EQ(ticks, 2);
}

}  // namespace
