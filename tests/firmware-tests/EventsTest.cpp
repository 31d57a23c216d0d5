/*
 * Checks the event services of the simulated firmware: timers, task priorities, event groups and
 * the reports of misuse. Notification functions write into a Trace or a shared log passed as their
 * context, and the tests read from it how often and in what order they ran. Since the clock is
 * virtual, it moves through Advance, Stall or a wait on the test's own stack. The Strictness tests
 * expect misuse to raise a test failure, and they catch that failure by its message.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <vector>

#include "tests/firmware/Machine.h"

using namespace std::chrono_literals;

namespace {

struct Trace {
    std::vector<int> calls;
};

void EFIAPI Record(EfiEvent, void* context)
{
    auto* trace = static_cast<Trace*>(context);
    // Stores a running number, 1, 2, 3 and so on, so the size of the vector is the number of
    // calls.
    trace->calls.push_back(static_cast<int>(trace->calls.size()) + 1);
}

// Several events share one log, and each carries its own name. The name is kept as a pointer, so
// it must outlive the log, as string literals do.
struct Ordered {
    std::vector<const char*>* log;
    const char* name;
};

void EFIAPI Log(EfiEvent, void* context)
{
    auto* entry = static_cast<Ordered*>(context);
    entry->log->push_back(entry->name);
}

TEST(Timers, FireOnlyWhenTheClockPassesTheirTime)
{
    Machine machine;
    machine.Attach();
    EfiBootServices& bs = *machine.SystemTable().bootServices;
    Trace trace;
    EfiEvent timer;
    // Timer lets the event be armed, and NotifySignal makes Record run when it fires. Both are
    // needed here.
    ASSERT_EQ(bs.CreateEvent(EventType::Timer | EventType::NotifySignal, Tpl::Callback, Record, &trace, &timer),
              EFI_SUCCESS);
    ASSERT_EQ(bs.SetTimer(timer, TimerType::Relative, 1'000'000), EFI_SUCCESS);  // 100 ms

    machine.Advance(99ms);
    EXPECT_TRUE(trace.calls.empty());
    machine.Advance(1ms);
    EXPECT_EQ(trace.calls.size(), 1u);
    machine.Advance(1s);
    EXPECT_EQ(trace.calls.size(), 1u) << "a relative timer fires once";

    ASSERT_EQ(bs.SetTimer(timer, TimerType::Periodic, 1'000'000), EFI_SUCCESS);
    // The period is 100 ms, so 350 ms bring three more calls, at 100, 200 and 300 ms, on top of
    // the first one.
    machine.Advance(350ms);
    EXPECT_EQ(trace.calls.size(), 4u);
    // Stall counts microseconds: 50 ms take the clock from 350 to 400 ms, where the next period
    // ends.
    bs.Stall(50'000);
    EXPECT_EQ(trace.calls.size(), 5u) << "a stall moves the clock on too";
    EXPECT_EQ(bs.CloseEvent(timer), EFI_SUCCESS);
}

TEST(Timers, WaitOnTheTestsStackLetsTimePassUntilTheTimerFires)
{
    Machine machine;
    machine.Attach();
    EfiBootServices& bs = *machine.SystemTable().bootServices;
    EfiEvent timer;
    ASSERT_EQ(bs.CreateEvent(EventType::Timer, Tpl::Application, nullptr, nullptr, &timer), EFI_SUCCESS);
    ASSERT_EQ(bs.SetTimer(timer, TimerType::Relative, 20'000'000), EFI_SUCCESS);
    const auto before = machine.Clock().Now();
    // Starts at 9 so that the 0 found afterwards must have been written by the wait.
    usize index = 9;
    // Nobody else could advance the clock while the test itself is blocked, so the wait moves it
    // to the timer's due time: 20'000'000 units of 100 ns are 2 s.
    EXPECT_EQ(bs.WaitForEvent(1, &timer, &index), EFI_SUCCESS);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(machine.Clock().Now() - before, 2s);
    bs.CloseEvent(timer);
}

TEST(TaskPriority, NotifyRunsWhenThePriorityDropsBelowIt)
{
    Machine machine;
    machine.Attach();
    EfiBootServices& bs = *machine.SystemTable().bootServices;
    std::vector<const char*> log;
    Ordered callback{&log, "callback"};
    Ordered notify{&log, "notify"};
    EfiEvent atCallback;
    EfiEvent atNotify;
    bs.CreateEvent(EventType::NotifySignal, Tpl::Callback, Log, &callback, &atCallback);
    bs.CreateEvent(EventType::NotifySignal, Tpl::Notify, Log, &notify, &atNotify);

    const Tpl old = bs.RaiseTpl(Tpl::HighLevel);
    // The lower priority is signalled first, so the order in the log can come only from the
    // priorities and not from the order of signalling.
    bs.SignalEvent(atCallback);
    bs.SignalEvent(atNotify);
    EXPECT_TRUE(log.empty());
    // The pending notifications run inside RestoreTpl, before it returns.
    bs.RestoreTpl(old);
    EXPECT_EQ(log, (std::vector<const char*>{"notify", "callback"})) << "the higher priority first";

    log.clear();
    bs.RaiseTpl(Tpl::Callback);
    bs.SignalEvent(atNotify);
    EXPECT_EQ(log, std::vector<const char*>{"notify"}) << "above the current priority it runs at once";
    // A notification at the current priority does not interrupt it. It waits until the priority
    // drops below its own, which happens at the RestoreTpl that follows.
    bs.SignalEvent(atCallback);
    EXPECT_EQ(log.size(), 1u);
    bs.RestoreTpl(Tpl::Application);
    EXPECT_EQ(log.size(), 2u);
    bs.CloseEvent(atCallback);
    bs.CloseEvent(atNotify);
}

TEST(TaskPriority, TimersAreHeldWhileThePriorityIsHighest)
{
    Machine machine;
    machine.Attach();
    EfiBootServices& bs = *machine.SystemTable().bootServices;
    Trace trace;
    EfiEvent timer;
    bs.CreateEvent(EventType::Timer | EventType::NotifySignal, Tpl::Callback, Record, &trace, &timer);
    bs.SetTimer(timer, TimerType::Relative, 10);
    const Tpl old = bs.RaiseTpl(Tpl::HighLevel);
    // The timer is due after 10 units of 100 ns, which is 1 microsecond, and the stall lasts 10.
    // It is overdue by then, yet it stays held until the priority is restored.
    bs.Stall(10);
    EXPECT_TRUE(trace.calls.empty());
    bs.RestoreTpl(old);
    EXPECT_EQ(trace.calls.size(), 1u);
    bs.CloseEvent(timer);
}

TEST(EventGroups, SignallingOneMemberNotifiesTheWholeGroup)
{
    Machine machine;
    machine.Attach();
    EfiBootServices& bs = *machine.SystemTable().bootServices;
    constexpr Guid group = "1B4C1D0E-5C5D-4B6A-9C53-1F0B3C2D4E5F"_guid;
    Trace first;
    Trace second;
    Trace outsider;
    EfiEvent a;
    EfiEvent b;
    EfiEvent c;
    bs.CreateEventEx(EventType::NotifySignal, Tpl::Callback, Record, &first, &group, &a);
    bs.CreateEventEx(EventType::NotifySignal, Tpl::Callback, Record, &second, &group, &b);
    bs.CreateEvent(EventType::NotifySignal, Tpl::Callback, Record, &outsider, &c);
    // Signals one member, and both members of the group are notified. The third event was made
    // without a group and must stay quiet.
    bs.SignalEvent(a);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 1u);
    EXPECT_TRUE(outsider.calls.empty());
    for (EfiEvent event : {a, b, c})
        bs.CloseEvent(event);
}

TEST(Events, CheckEventConsumesTheSignalAndRejectsSignalTypes)
{
    Machine machine;
    machine.Attach();
    EfiBootServices& bs = *machine.SystemTable().bootServices;
    EfiEvent plain;
    bs.CreateEvent(EventType::Plain, Tpl::Application, nullptr, nullptr, &plain);
    EXPECT_EQ(bs.CheckEvent(plain), EFI_NOT_READY);
    bs.SignalEvent(plain);
    // A successful check clears the signal, so the same check right after it is not ready.
    EXPECT_EQ(bs.CheckEvent(plain), EFI_SUCCESS);
    EXPECT_EQ(bs.CheckEvent(plain), EFI_NOT_READY);
    bs.CloseEvent(plain);

    Trace trace;
    EfiEvent bad;
    // Three refusals: both notification types at once, a notification at application priority, and
    // a notification without a function. No event is created, so there is none to close.
    EXPECT_EQ(bs.CreateEvent(EventType::NotifySignal | EventType::NotifyWait, Tpl::Callback, Record, &trace, &bad),
              EFI_INVALID_PARAMETER);
    EXPECT_EQ(bs.CreateEvent(EventType::NotifySignal, Tpl::Application, Record, &trace, &bad), EFI_INVALID_PARAMETER);
    EXPECT_EQ(bs.CreateEvent(EventType::NotifySignal, Tpl::Callback, nullptr, nullptr, &bad), EFI_INVALID_PARAMETER);
}

TEST(Strictness, WaitingAtARaisedPriorityIsReported)
{
    Machine machine;
    machine.Attach();
    EfiBootServices& bs = *machine.SystemTable().bootServices;
    EfiEvent event;
    bs.CreateEvent(EventType::Plain, Tpl::Application, nullptr, nullptr, &event);
    // The event is already signalled, so the wait would succeed at once at application priority.
    // The refusal can therefore come only from the raised priority.
    bs.SignalEvent(event);
    bs.RaiseTpl(Tpl::Callback);
    usize index;
    EFI_STATUS status = EFI_SUCCESS;
    // The call stands inside the macro so that its reported failure is caught, and the status is
    // kept outside to be checked as well.
    EXPECT_NONFATAL_FAILURE(status = bs.WaitForEvent(1, &event, &index), "waits at TPL_CALLBACK");
    EXPECT_EQ(status, EFI_UNSUPPORTED);
    bs.RestoreTpl(Tpl::Application);
    bs.CloseEvent(event);
}

TEST(Strictness, UsingAClosedEventIsReported)
{
    Machine machine;
    machine.Attach();
    EfiBootServices& bs = *machine.SystemTable().bootServices;
    EfiEvent event;
    bs.CreateEvent(EventType::Timer, Tpl::Application, nullptr, nullptr, &event);
    bs.CloseEvent(event);
    EFI_STATUS status = EFI_SUCCESS;
    // Uses the closed handle on purpose: the misuse must be reported and also answered with an
    // error status.
    EXPECT_NONFATAL_FAILURE(status = bs.SetTimer(event, TimerType::Relative, 1), "an event that was closed");
    EXPECT_EQ(status, EFI_INVALID_PARAMETER);
    EXPECT_NONFATAL_FAILURE(bs.CloseEvent(event), "an event that was closed");
}

TEST(Strictness, LoweringThePriorityWithRaiseTplIsReported)
{
    Machine machine;
    machine.Attach();
    EfiBootServices& bs = *machine.SystemTable().bootServices;
    bs.RaiseTpl(Tpl::Notify);
    // RaiseTpl may only go up and RestoreTpl only down, and each misuse has its own message.
    EXPECT_NONFATAL_FAILURE(bs.RaiseTpl(Tpl::Callback), "lowers the priority");
    EXPECT_NONFATAL_FAILURE(bs.RestoreTpl(Tpl::HighLevel), "raises the priority");
    bs.RestoreTpl(Tpl::Application);
}

}  // namespace
