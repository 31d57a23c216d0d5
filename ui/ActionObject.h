// The input of a modal loop: each turn asks its action object for the next thing to react to (a key, a pointer
// event, or the passing of time) and hands the same object to every HandleAction that it offers the action to. Each
// loop has its own, with a tick timer of its own; loops that nest share none of their state.
#pragma once

#include <atomic>
#include <memory>

#include "ActionCode.h"
#include "PointerState.h"
#include "Result.h"
#include "core/support/Event.h"
#include "core/support/Scoped.h"
#include "platform/KeyCodeInput.h"

enum class ActionKind : u16 {
    None = 0,
    Key = 1,
    Ticks = 2,  // Time passed: `ticks` periods of 100 ms.
    Pointer = 3,
};

// The period of the tick timer.
inline constexpr Duration ActionTickPeriod = Milliseconds(100);

class ActionObject : Pinned {
public:
    // Starts the tick timer (a loop without it only sees keys and the pointer) and takes the pointer's position.
    static Result<std::unique_ptr<ActionObject>> Create(Duration tickPeriod = ActionTickPeriod);
    ~ActionObject();

    // An action that is pending stays until it is cleared. Ticks come before keys, keys before the pointer. Any
    // failure means that there is no action this turn: after at most 50 ms waiting for a key.
    EFI_STATUS GetAction();
    void ClearAction() { kind = ActionKind::None; }

    bool IsKey() const { return kind == ActionKind::Key; }
    bool IsPointer() const { return kind == ActionKind::Pointer; }
    bool IsTicks() const { return kind == ActionKind::Ticks; }
    // The key or pointer event as the mapping hooks read it; ActionCode::None for any other action.
    ActionCode Code() const;

    ActionKind kind = ActionKind::None;
    KeyData key{};
    u32 ticks = 0;
    // Its x and y also keep the last position when the action is no pointer's. Its wheel is the steps turned since
    // the last look, away from the user positive, although the service counts them from its start.
    PointerState pointer{};

private:
    ActionObject() = default;

    u32 wheelCount_ = 0;                // The service's count at the last look.
    std::atomic<u32> tickCounter_ = 0;  // The timer counts; the main flow takes the count.
    Event timer_;
};

// What a key or a pointer event means, as the members of the mapping hook points decide; each member gets a copy of
// the key of its own, which it may change.
ActionCode MapKeyToAction(const KeyData& key);
ActionCode MapPointerToAction(const PointerState& pointer);

// The action object of the setup screen while it is open, which message boxes without one of their own share.
ActionObject* CurrentActionObject();
