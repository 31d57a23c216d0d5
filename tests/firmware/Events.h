// Events, timers and the task priority level, on the virtual clock. Notification functions run when an event is
// signalled at a priority below theirs, else when the priority drops below theirs again, highest first. Waiting at a
// raised priority, and any use of a closed event, are reported as misuse.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "tests/firmware/VirtualClock.h"
#include "uefi/BootServices.h"

namespace hosted {

inline constexpr Guid ExitBootServicesEventGroup = "27ABF055-B1B8-4C26-8048-748F37BAA2DF"_guid;
inline constexpr Guid VirtualAddressChangeEventGroup = "13FA7698-C831-49C7-87EA-8F43FCC25196"_guid;

// The period of the timer interrupt: a periodic timer of zero fires on each of its ticks.
inline constexpr Ticks TimerTick{100'000};

class Events {
public:
    explicit Events(VirtualClock& clock) : clock_(clock) {}
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;

    Tpl RaiseTpl(Tpl newTpl);
    void RestoreTpl(Tpl oldTpl);
    Tpl CurrentTpl() const { return tpl_; }

    EFI_STATUS Create(u32 type, Tpl notifyTpl, EfiEventNotify notify, void* context, const Guid* group,
                      EfiEvent* event);
    EFI_STATUS SetTimer(EfiEvent event, TimerType type, u64 triggerTime);
    EFI_STATUS Wait(usize count, const EfiEvent* events, usize* index);
    EFI_STATUS Signal(EfiEvent event);
    EFI_STATUS Close(EfiEvent event);
    EFI_STATUS Check(EfiEvent event);

    // Signals every event of the group, as the firmware does for its own groups.
    void SignalGroup(const Guid& group);

    // The earliest time at which an armed timer falls due.
    std::optional<Ticks> NextDue() const;
    // Moves the clock on to `time`, firing on the way every timer that falls due, each at its own time. Timers wait
    // while the priority is at its highest, as the timer interrupt does.
    void RunTimersUntil(Ticks time);

    // What a wait does when no event is ready: returns once something may have changed, false when nothing can.
    void SetIdle(std::function<bool()> idle) { idle_ = std::move(idle); }
    // Told when an event is closed, for the registrations that name it.
    void SetCloseObserver(std::function<void(EfiEvent)> observer) { closeObserver_ = std::move(observer); }

    // Whether the service may be called at the current priority; misuse is reported when not.
    bool CheckTpl(std::string_view service, Tpl highest) const;
    // For other services of the firmware: a live event, or null after reporting why not.
    bool IsLive(EfiEvent event, std::string_view service) const;

    // Accounting, for what a failed image leaves behind.
    usize Mark() const { return serial_; }
    std::vector<EfiEvent> OpenSince(usize mark) const;

private:
    struct Record {
        u32 type;
        Tpl notifyTpl;
        EfiEventNotify notify;
        void* context;
        std::optional<Guid> group;
        usize serial;
        bool signalled = false;
        bool queued = false;
        bool closed = false;
        std::optional<Ticks> due;
        Ticks period{};
    };

    Record* Find(EfiEvent event, std::string_view service) const;
    void Queue(Record& record);
    void DispatchAbove(Tpl level);
    void Notify(Record& record);
    EFI_STATUS CheckRecord(Record& record);
    static EfiEvent HandleOf(Record& record) { return reinterpret_cast<EfiEvent>(&record); }

    VirtualClock& clock_;
    Tpl tpl_ = Tpl::Application;
    usize serial_ = 0;
    // Closed records stay until the boot ends, so that a closed event is told from any other handle.
    std::vector<std::unique_ptr<Record>> records_;
    std::array<std::deque<Record*>, 32> pending_;
    std::function<bool()> idle_;
    std::function<void(EfiEvent)> closeObserver_;
};

}  // namespace hosted
