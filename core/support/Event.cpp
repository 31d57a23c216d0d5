#include "core/support/Event.h"

#include "core/support/Firmware.h"

// What the firmware calls back. Shared, so that a notify function that closes its own event can finish.
struct Event::Listener : std::enable_shared_from_this<Listener> {
    Notify notify;

    static void EFIAPI Call(EfiEvent, void* context)
    {
        const std::shared_ptr<Listener> self = static_cast<Listener*>(context)->shared_from_this();
        self->notify();
    }
};

namespace {

void EFIAPI IgnoreSignal(EfiEvent, void*) {}

}  // namespace

void Stall(Duration duration)
{
    BootServices().Stall(static_cast<usize>(std::to_underlying(duration) / 10));
}

Event::Event(Event&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), listener_(std::move(other.listener_))
{
}

Event& Event::operator=(Event&& other) noexcept
{
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        listener_ = std::move(other.listener_);
    }
    return *this;
}

Result<Event> Event::Create(EventType type, Tpl tpl, Notify notify, const Guid* group)
{
    Event event;
    EfiEventNotify function = nullptr;
    void* context = nullptr;
    if (notify) {
        // Not make_shared: its control block asks for type information, which the firmware image has none of.
        event.listener_ = std::shared_ptr<Listener>(new Listener());
        event.listener_->notify = std::move(notify);
        function = &Listener::Call;
        context = event.listener_.get();
    }
    if (group)
        TRY(BootServices().CreateEventEx(type, tpl, function, context, group, &event.handle_));
    else
        TRY(BootServices().CreateEvent(type, tpl, function, context, &event.handle_));
    return event;
}

Result<Event> Event::CreateTimer(Notify notify, Tpl tpl)
{
    const EventType type = notify ? EventType::Timer | EventType::NotifySignal : EventType::Timer;
    return Create(type, tpl, std::move(notify), nullptr);
}

Result<Event> Event::CreateInGroup(const Guid& group, Notify notify, Tpl tpl)
{
    return Create(EventType::NotifySignal, tpl, std::move(notify), &group);
}

Result<Event> Event::CreateForProtocol(const Guid& protocol, Notify notify, Tpl tpl)
{
    auto event = TRY(Create(EventType::NotifySignal, tpl, std::move(notify), nullptr));
    // The registration would find the new handles; the notify functions look for what they need themselves.
    void* registration = nullptr;
    TRY(BootServices().RegisterProtocolNotify(&protocol, event.handle_, &registration));
    return event;
}

Result<Event> Event::CreatePlain(EventType type, Tpl tpl, EfiEventNotify notify, void* context)
{
    Event event;
    TRY(BootServices().CreateEvent(type, tpl, notify, context, &event.handle_));
    return event;
}

Result<Event> Event::CreateWaitable(Notify poll, Tpl tpl)
{
    return Create(EventType::NotifyWait, tpl, std::move(poll), nullptr);
}

EFI_STATUS Event::SetTimer(TimerType type, Duration duration) const
{
    return BootServices().SetTimer(handle_, type, std::to_underlying(duration));
}

void Event::Signal() const
{
    BootServices().SignalEvent(handle_);
}

bool Event::Check() const
{
    return BootServices().CheckEvent(handle_) == EFI_SUCCESS;
}

void Event::Close()
{
    if (!handle_)
        return;
    BootServices().CloseEvent(std::exchange(handle_, nullptr));
    listener_.reset();
}

Result<Event> StartTimerEvent(TimerType type, Duration duration, Event::Notify notify, Tpl tpl)
{
    auto timer = TRY(Event::CreateTimer(std::move(notify), tpl));
    TRY(timer.SetTimer(type, duration));
    return timer;
}

EFI_STATUS SignalEventGroup(const Guid& group)
{
    // The firmware wants a notify function for a member of a group; ours only carries the signal.
    EfiEvent event = nullptr;
    TRY(BootServices().CreateEventEx(EventType::NotifySignal, Tpl::Callback, IgnoreSignal, nullptr, &group, &event));
    const EFI_STATUS status = BootServices().SignalEvent(event);
    BootServices().CloseEvent(event);
    return status;
}

Tpl CurrentTpl()
{
    // The firmware tells the priority only in exchange for a new one.
    const Tpl current = BootServices().RaiseTpl(Tpl::HighLevel);
    BootServices().RestoreTpl(current);
    return current;
}

// Raising to a lower priority than the current one is an error in the firmware, so a scope inside a callback of
// that priority or above changes nothing.
RaisedTpl::RaisedTpl(Tpl tpl) : earlier_(CurrentTpl()), raised_(tpl > earlier_)
{
    if (raised_)
        BootServices().RaiseTpl(tpl);
}

RaisedTpl::~RaisedTpl()
{
    if (raised_)
        BootServices().RestoreTpl(earlier_);
}

ApplicationTpl::ApplicationTpl() : earlier_(CurrentTpl())
{
    if (earlier_ > Tpl::Application)
        BootServices().RestoreTpl(Tpl::Application);
}

ApplicationTpl::~ApplicationTpl()
{
    if (earlier_ > Tpl::Application)
        BootServices().RaiseTpl(earlier_);
}
