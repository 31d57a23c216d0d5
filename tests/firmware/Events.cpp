/*
 * Keeps the events, fires their timers on the virtual clock and runs notifications in order of
 * priority. Signal marks a record and queues it under its notify priority, and DispatchAbove
 * empties the queues above a given level, both after a signal and when RestoreTpl lowers the
 * priority. A timer takes the same path, since RunTimersUntil moves the clock to its due time and
 * calls Signal. An event handle is the address of its record, so records stay allocated after
 * Close.
 */
#include "tests/firmware/Events.h"

#include <algorithm>

#include "tests/firmware/Misuse.h"

namespace hosted {

namespace {

constexpr u32 TimerBit = 0x80000000;
constexpr u32 RuntimeBit = 0x40000000;
constexpr u32 NotifyWaitBit = 0x00000100;
constexpr u32 NotifySignalBit = 0x00000200;
constexpr u32 SignalExitBootServices = 0x00000201;
constexpr u32 SignalVirtualAddressChange = 0x60000202;

bool IsValidType(u32 type)
{
    // The runtime bit may go with any type in the list. The virtual address change type contains
    // that bit itself, so it is compared unmasked below; masked, it would be 0x20000202.
    switch (type & ~RuntimeBit) {
    case 0:
    case TimerBit:
    case NotifyWaitBit:
    case NotifySignalBit:
    case TimerBit | NotifyWaitBit:
    case TimerBit | NotifySignalBit:
    case SignalExitBootServices:
        return true;
    default:
        return type == SignalVirtualAddressChange;
    }
}

std::string TplName(Tpl tpl)
{
    switch (tpl) {
    case Tpl::Application:
        return "TPL_APPLICATION";
    case Tpl::Callback:
        return "TPL_CALLBACK";
    case Tpl::Notify:
        return "TPL_NOTIFY";
    case Tpl::HighLevel:
        return "TPL_HIGH_LEVEL";
    }
    return "TPL " + std::to_string(static_cast<usize>(tpl));
}

}  // namespace

bool Events::CheckTpl(std::string_view service, Tpl highest) const
{
    if (tpl_ <= highest)
        return true;
    ReportMisuse(service, "called at " + TplName(tpl_) + ", above the " + TplName(highest) + " that it allows");
    return false;
}

// The handle is only compared with known addresses and never dereferenced, so a stray value is
// reported instead of followed.
Events::Record* Events::Find(EfiEvent event, std::string_view service) const
{
    for (const auto& record : records_) {
        if (HandleOf(*record) != event)
            continue;
        if (record->closed) {
            ReportMisuse(service, "uses an event that was closed");
            return nullptr;
        }
        return record.get();
    }
    ReportMisuse(service, event ? "is given " + Hex(reinterpret_cast<u64>(event)) + ", which is no event"
                                : "is given a null event");
    return nullptr;
}

bool Events::IsLive(EfiEvent event, std::string_view service) const
{
    return Find(event, service) != nullptr;
}

Tpl Events::RaiseTpl(Tpl newTpl)
{
    // The old priority is returned even when the request is refused, so a matching RestoreTpl
    // still works.
    const Tpl old = tpl_;
    if (newTpl < old)
        ReportMisuse("RaiseTpl", "lowers the priority from " + TplName(old) + " to " + TplName(newTpl));
    else if (newTpl > Tpl::HighLevel)
        ReportMisuse("RaiseTpl", "raises the priority to " + TplName(newTpl) + ", above TPL_HIGH_LEVEL");
    else
        tpl_ = newTpl;
    return old;
}

void Events::RestoreTpl(Tpl oldTpl)
{
    if (oldTpl > tpl_) {
        ReportMisuse("RestoreTpl", "raises the priority from " + TplName(tpl_) + " to " + TplName(oldTpl));
        return;
    }
    // Read before DispatchAbove, which changes the current priority.
    const bool timersHeld = tpl_ == Tpl::HighLevel;
    // Pending notifications run on the way down, each at its own priority, before the caller goes
    // on at the lower one.
    DispatchAbove(oldTpl);
    tpl_ = oldTpl;
    // The timer interrupt was masked: what fell due meanwhile fires now.
    if (timersHeld && oldTpl < Tpl::HighLevel)
        RunTimersUntil(clock_.Now());
}

EFI_STATUS Events::Create(u32 type, Tpl notifyTpl, EfiEventNotify notify, void* context, const Guid* group,
                          EfiEvent* event)
{
    if (!CheckTpl("CreateEvent", Tpl::Notify))
        return EFI_UNSUPPORTED;
    if (!event || !IsValidType(type))
        return EFI_INVALID_PARAMETER;
    const bool notifies = (type & (NotifyWaitBit | NotifySignalBit)) != 0;
    // A notification priority must lie strictly between application and high level, which also
    // keeps it within the pending_ array.
    if (notifies && (!notify || notifyTpl <= Tpl::Application || notifyTpl >= Tpl::HighLevel))
        return EFI_INVALID_PARAMETER;
    // These two types already imply a group, which is filled in below, so naming another is
    // refused.
    if (group && (type == SignalExitBootServices || type == SignalVirtualAddressChange))
        return EFI_INVALID_PARAMETER;

    // Serials start at 1, so a mark of 0 covers every event.
    auto record =
        std::make_unique<Record>(Record{type, notifyTpl, notifies ? notify : nullptr, context, {}, ++serial_});
    if (group)
        record->group = *group;
    else if (type == SignalExitBootServices)
        record->group = ExitBootServicesEventGroup;
    else if (type == SignalVirtualAddressChange)
        record->group = VirtualAddressChangeEventGroup;
    *event = HandleOf(*record);
    records_.push_back(std::move(record));
    return EFI_SUCCESS;
}

EFI_STATUS Events::SetTimer(EfiEvent event, TimerType type, u64 triggerTime)
{
    if (!CheckTpl("SetTimer", Tpl::Notify))
        return EFI_UNSUPPORTED;
    Record* record = Find(event, "SetTimer");
    if (!record)
        return EFI_INVALID_PARAMETER;
    if ((record->type & TimerBit) == 0 || type > TimerType::Relative)
        return EFI_INVALID_PARAMETER;
    // Any call disarms the timer first, so Cancel has nothing more to do and a new setting
    // replaces the old one.
    record->due.reset();
    if (type == TimerType::Cancel)
        return EFI_SUCCESS;
    Ticks delay{triggerTime};
    record->period = Ticks{};
    // The timer interrupt checks timers once a tick, so no periodic timer fires more often than that.
    if (type == TimerType::Periodic)
        record->period = delay = std::max(delay, TimerTick);
    record->due = clock_.Now() + delay;
    // A timer of zero falls due at once, and fires before SetTimer returns when the priority allows.
    if (delay == Ticks{})
        RunTimersUntil(clock_.Now());
    return EFI_SUCCESS;
}

std::optional<Ticks> Events::NextDue() const
{
    std::optional<Ticks> earliest;
    for (const auto& record : records_) {
        if (!record->closed && record->due && (!earliest || *record->due < *earliest))
            earliest = record->due;
    }
    return earliest;
}

void Events::RunTimersUntil(Ticks time)
{
    // The clock moves but due times stay set; RestoreTpl comes back for them once the priority
    // drops.
    if (tpl_ == Tpl::HighLevel) {
        clock_.MoveTo(time);
        return;
    }
    // The earliest timer is looked up afresh each round, because a notification may arm, cancel or
    // close others. Of timers due at the same time, the one created first fires first.
    for (;;) {
        Record* next = nullptr;
        for (const auto& record : records_) {
            if (!record->closed && record->due && *record->due <= time && (!next || *record->due < *next->due))
                next = record.get();
        }
        if (!next)
            break;
        clock_.MoveTo(*next->due);
        // Rearmed before the signal, so that the notification can still cancel or change its own
        // timer. The next time counts from the due time, not from now: with a period of 100,000
        // and a run from 0 to 350,000 it fires at 100,000, 200,000 and 300,000, and is next due at
        // 400,000.
        if (next->period != Ticks{})
            next->due = *next->due + next->period;
        else
            next->due.reset();
        Signal(HandleOf(*next));
        if (tpl_ == Tpl::HighLevel)
            break;
    }
    clock_.MoveTo(time);
}

void Events::Queue(Record& record)
{
    // A record stands in its queue at most once, so repeated requests before it runs give one
    // notification, and Close has one entry to remove.
    if (record.queued)
        return;
    record.queued = true;
    pending_[static_cast<usize>(record.notifyTpl)].push_back(&record);
}

// Searches from the top again after each notification, as that may have queued more. With level 4
// and notifications waiting at 8 and 16, the one at 16 runs first, then the one at 8, and the
// priority ends at 4. While one runs, the priority is its own, so a nested signal runs only higher
// ones at once.
void Events::DispatchAbove(Tpl level)
{
    for (;;) {
        usize highest = pending_.size();
        while (highest > static_cast<usize>(level) + 1 && pending_[highest - 1].empty())
            --highest;
        if (highest <= static_cast<usize>(level) + 1) {
            tpl_ = level;
            return;
        }
        tpl_ = static_cast<Tpl>(highest - 1);
        Record* record = pending_[highest - 1].front();
        pending_[highest - 1].pop_front();
        Notify(*record);
    }
}

void Events::Notify(Record& record)
{
    // Both flags are cleared before the call, so the function can signal its own event again and
    // be queued for another run.
    record.queued = false;
    if (record.type & NotifySignalBit)
        record.signalled = false;
    record.notify(HandleOf(record), record.context);
}

EFI_STATUS Events::Signal(EfiEvent event)
{
    if (!CheckTpl("SignalEvent", Tpl::HighLevel))
        return EFI_UNSUPPORTED;
    Record* record = Find(event, "SignalEvent");
    if (!record)
        return EFI_INVALID_PARAMETER;
    // An event that is still signalled is not notified a second time.
    if (record->signalled)
        return EFI_SUCCESS;
    record->signalled = true;
    if (record->type & NotifySignalBit) {
        // Signalling one member signals the whole group, this event included.
        if (record->group) {
            SignalGroup(*record->group);
            return EFI_SUCCESS;
        }
        Queue(*record);
    }
    DispatchAbove(tpl_);
    return EFI_SUCCESS;
}

void Events::SignalGroup(const Guid& group)
{
    for (const auto& member : records_) {
        if (!member->closed && member->group == group && (member->type & NotifySignalBit)) {
            member->signalled = true;
            Queue(*member);
        }
    }
    // Run only after the loop: a notification may create events, and growing records_ would break
    // the iteration.
    DispatchAbove(tpl_);
}

EFI_STATUS Events::CheckRecord(Record& record)
{
    if (record.type & NotifySignalBit)
        return EFI_INVALID_PARAMETER;
    if (!record.signalled && (record.type & NotifyWaitBit)) {
        // The wait notification is how the event's owner gets the chance to signal it.
        Queue(record);
        DispatchAbove(tpl_);
    }
    // Tested again, since the notification may have signalled the event. It ran only if the
    // current priority is below its own; otherwise it stays queued.
    if (!record.signalled)
        return EFI_NOT_READY;
    // A successful check uses up the signal, so the next one needs a new signal.
    record.signalled = false;
    return EFI_SUCCESS;
}

EFI_STATUS Events::Check(EfiEvent event)
{
    if (!CheckTpl("CheckEvent", Tpl::Notify))
        return EFI_UNSUPPORTED;
    Record* record = Find(event, "CheckEvent");
    if (!record)
        return EFI_INVALID_PARAMETER;
    if (record->type & NotifySignalBit)
        ReportMisuse("CheckEvent", "checks an event of type EVT_NOTIFY_SIGNAL");
    return CheckRecord(*record);
}

EFI_STATUS Events::Wait(usize count, const EfiEvent* events, usize* index)
{
    if (tpl_ != Tpl::Application) {
        ReportMisuse("WaitForEvent", "waits at " + TplName(tpl_) + "; waiting is allowed at TPL_APPLICATION only");
        return EFI_UNSUPPORTED;
    }
    if (count == 0 || !events)
        return EFI_INVALID_PARAMETER;
    // Events are polled in array order, so the earlier one wins when two are ready.
    for (;;) {
        for (usize i = 0; i < count; ++i) {
            Record* record = Find(events[i], "WaitForEvent");
            if (!record || (record->type & NotifySignalBit)) {
                if (record)
                    ReportMisuse("WaitForEvent", "waits for an event of type EVT_NOTIFY_SIGNAL");
                if (index)
                    *index = i;
                return EFI_INVALID_PARAMETER;
            }
            const EFI_STATUS status = CheckRecord(*record);
            if (status != EFI_NOT_READY) {
                if (index)
                    *index = i;
                return status;
            }
        }
        // With no idle function, or when it says that nothing can change, the wait returns instead
        // of spinning for ever.
        if (!idle_ || !idle_())
            return EFI_NOT_READY;
    }
}

EFI_STATUS Events::Close(EfiEvent event)
{
    if (!CheckTpl("CloseEvent", Tpl::Notify))
        return EFI_UNSUPPORTED;
    Record* record = Find(event, "CloseEvent");
    if (!record)
        return EFI_INVALID_PARAMETER;
    record->closed = true;
    record->due.reset();
    // The queue holds a bare pointer to the record; left there, it would notify a closed event.
    if (record->queued) {
        auto& queue = pending_[static_cast<usize>(record->notifyTpl)];
        queue.erase(std::ranges::find(queue, record));
        record->queued = false;
    }
    if (closeObserver_)
        closeObserver_(event);
    return EFI_SUCCESS;
}

std::vector<EfiEvent> Events::OpenSince(usize mark) const
{
    std::vector<EfiEvent> open;
    for (const auto& record : records_) {
        // Strictly greater, so a mark of 5 lists serials from 6 on, the events created after it
        // was taken.
        if (!record->closed && record->serial > mark)
            open.push_back(HandleOf(*record));
    }
    return open;
}

}  // namespace hosted
