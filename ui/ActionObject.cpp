#include "ui/ActionObject.h"

#include "core/support/Hooks.h"
#include "core/support/KeyMapping.h"
#include "render/Pointer.h"
#include "ui/ApplicationObject.h"
#include "ui/KeyInput.h"

namespace {

ActionCode NoKeyAction(KeyData)
{
    return ActionCode::None;
}

ActionCode NoPointerAction(const PointerState&)
{
    return ActionCode::None;
}

}  // namespace

ActionCode MapKeyToAction(const KeyData& key)
{
    // Every hook point has its row in the table; a row without members maps nothing.
    return CallHook(HookMapKey, NoKeyAction, key);
}

ActionCode MapPointerToAction(const PointerState& pointer)
{
    return CallHook(HookMapPointer, NoPointerAction, pointer);
}

Result<std::unique_ptr<ActionObject>> ActionObject::Create(Duration tickPeriod)
{
    std::unique_ptr<ActionObject> action(new (std::nothrow) ActionObject());
    if (!action)
        return Error(EFI_OUT_OF_RESOURCES);
    // Without the timer the loop only sees keys and the pointer, which is no reason to fail.
    auto timer = StartTimerEvent(TimerType::Periodic, tickPeriod, [counter = &action->tickCounter_] {
        counter->fetch_add(1, std::memory_order_relaxed);
    });
    if (timer)
        action->timer_ = std::move(*timer);
    if (PointerState start; ReadPointerState(start) == EFI_SUCCESS) {
        action->pointer.x = start.x;
        action->pointer.y = start.y;
        action->wheelCount_ = start.wheel;
    }
    return action;
}

ActionObject::~ActionObject() = default;

EFI_STATUS ActionObject::GetAction()
{
    if (kind != ActionKind::None)
        return EFI_SUCCESS;
    if (const u32 counted = tickCounter_.exchange(0, std::memory_order_relaxed); counted != 0) {
        ticks = counted;
        kind = ActionKind::Ticks;
        return EFI_SUCCESS;
    }
    if (ReadKeyWithTimeout(key) == EFI_SUCCESS) {
        kind = ActionKind::Key;
        if (key.scanCode != ScanCode::F12)
            return EFI_SUCCESS;
        // F12 captures the screen in every loop, and is no action of the loop's own. Without an application the
        // key stays in the record for the caller that captures by itself.
        ApplicationObject* application = Application();
        if (application)
            application->HandleAction(*this);
        ClearAction();
        return application ? EFI_UNSUPPORTED : EFI_INVALID_PARAMETER;
    }
    TRY(ReadPointerState(pointer));
    // Otherwise a wheel that was turned once would make every later look an action.
    const u32 count = pointer.wheel;
    pointer.wheel = count - wheelCount_;
    wheelCount_ = count;
    if (pointer.moved == 0 && pointer.event == PointerEvent::None && pointer.wheel == 0)
        return EFI_UNSUPPORTED;
    kind = ActionKind::Pointer;
    return EFI_SUCCESS;
}

ActionCode ActionObject::Code() const
{
    if (kind == ActionKind::Key)
        return MapKeyToAction(key);
    if (kind == ActionKind::Pointer)
        return MapPointerToAction(pointer);
    return ActionCode::None;
}
