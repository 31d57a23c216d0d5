// Firmware events and timers with an owner, and the task priority as a scope.
#pragma once

#include <functional>
#include <memory>

#include "Result.h"
#include "core/support/Scoped.h"
#include "uefi/BootServices.h"

// A length of time in the firmware's unit of 100 ns.
enum class Duration : u64 {};

constexpr Duration Microseconds(u64 count)
{
    return Duration{count * 10};
}

constexpr Duration Milliseconds(u64 count)
{
    return Microseconds(count * 1000);
}

constexpr Duration Seconds(u64 count)
{
    return Milliseconds(count * 1000);
}

void Stall(Duration duration);

// Closes its event when destroyed. A notify function interrupts the main flow; it may close its own event.
class Event {
public:
    using Notify = std::function<void()>;

    constexpr Event() = default;
    Event(Event&& other) noexcept;
    Event& operator=(Event&& other) noexcept;
    ~Event() { Close(); }

    // A timer that is not set yet. Without a notify function it can be waited for and checked.
    static Result<Event> CreateTimer(Notify notify = {}, Tpl tpl = Tpl::Callback);
    static Result<Event> CreateInGroup(const Guid& group, Notify notify, Tpl tpl = Tpl::Callback);
    // Notifies whenever the protocol is installed; Signal() it once to catch instances that are there already.
    static Result<Event> CreateForProtocol(const Guid& protocol, Notify notify, Tpl tpl = Tpl::Callback);
    // An event that others wait for: `poll` runs while they do, and signals it.
    static Result<Event> CreateWaitable(Notify poll, Tpl tpl = Tpl::Notify);
    // With a plain notify function and its context, which holds nothing of ours: an event that an earlier load of the
    // driver left behind can be forgotten instead of closed.
    static Result<Event> CreatePlain(EventType type, Tpl tpl, EfiEventNotify notify, void* context);

    EFI_STATUS SetTimer(TimerType type, Duration duration) const;
    EFI_STATUS CancelTimer() const { return SetTimer(TimerType::Cancel, Duration{}); }
    void Signal() const;
    // Whether the event was signalled, which this clears.
    bool Check() const;
    void Close();

    EfiEvent Handle() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    struct Listener;

    static Result<Event> Create(EventType type, Tpl tpl, Notify notify, const Guid* group);

    EfiEvent handle_ = nullptr;
    std::shared_ptr<Listener> listener_;
};

// Creates a timer and sets it.
Result<Event> StartTimerEvent(TimerType type, Duration duration, Event::Notify notify = {}, Tpl tpl = Tpl::Callback);

EFI_STATUS SignalEventGroup(const Guid& group);

// Holds off callbacks up to `tpl` for the length of a scope. A priority that is higher already stays.
class [[nodiscard]] RaisedTpl : Pinned {
public:
    explicit RaisedTpl(Tpl tpl);
    ~RaisedTpl();

private:
    Tpl earlier_;
    bool raised_;
};

// Lowers the priority to the application level for the length of a scope, so that it can wait and timers run.
class [[nodiscard]] ApplicationTpl : Pinned {
public:
    ApplicationTpl();
    ~ApplicationTpl();

private:
    Tpl earlier_;
};

Tpl CurrentTpl();
