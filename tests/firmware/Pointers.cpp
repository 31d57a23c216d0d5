#include "tests/firmware/Pointers.h"

#include "tests/firmware/Events.h"

namespace hosted {

namespace {

constexpr u32 NotifyWait = 0x00000100;

}  // namespace

Mouse::Mouse(Events& events) : events_(events)
{
    instance_ = {{Reset, GetState, nullptr, &mode_}, this};
    // A mouse of the usual kind: two buttons, no wheel, counting 8 a millimetre.
    mode_ = {8, 8, 0, true, true};
    events_.Create(NotifyWait, Tpl::Notify, WaitNotify, this, nullptr, &instance_.protocol.waitForInput);
}

void Mouse::Move(i32 dx, i32 dy, bool left, bool right)
{
    state_.relativeMovementX += dx;
    state_.relativeMovementY += dy;
    state_.leftButton = left;
    state_.rightButton = right;
    changed_ = true;
}

EFI_STATUS EFIAPI Mouse::Reset(EfiSimplePointerProtocol* self, bool)
{
    Mouse& mouse = *reinterpret_cast<Instance*>(self)->owner;
    mouse.state_ = {};
    mouse.changed_ = false;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Mouse::GetState(EfiSimplePointerProtocol* self, EfiSimplePointerState* state)
{
    if (!state)
        return EFI_INVALID_PARAMETER;
    Mouse& mouse = *reinterpret_cast<Instance*>(self)->owner;
    if (!mouse.changed_)
        return EFI_NOT_READY;
    *state = mouse.state_;
    // Movements are counted from one reading to the next; the buttons stay as they are.
    mouse.state_.relativeMovementX = mouse.state_.relativeMovementY = mouse.state_.relativeMovementZ = 0;
    mouse.changed_ = false;
    return EFI_SUCCESS;
}

void EFIAPI Mouse::WaitNotify(EfiEvent event, void* context)
{
    auto* mouse = static_cast<Mouse*>(context);
    if (mouse->changed_)
        mouse->events_.Signal(event);
}

Tablet::Tablet(Events& events) : events_(events)
{
    instance_ = {{Reset, GetState, nullptr, &mode_}, this};
    mode_ = {0, 0, 0, Range, Range, 0, AbsolutePointerAttributes::None};
    events_.Create(NotifyWait, Tpl::Notify, WaitNotify, this, nullptr, &instance_.protocol.waitForInput);
}

void Tablet::Touch(u64 x, u64 y, bool pressed)
{
    state_.currentX = std::min<u64>(x, mode_.absoluteMaxX);
    state_.currentY = std::min<u64>(y, mode_.absoluteMaxY);
    state_.activeButtons = pressed ? AbsolutePointerButtons::TouchActive : AbsolutePointerButtons::None;
    changed_ = true;
}

EFI_STATUS EFIAPI Tablet::Reset(EfiAbsolutePointerProtocol* self, bool)
{
    Tablet& tablet = *reinterpret_cast<Instance*>(self)->owner;
    tablet.state_ = {};
    tablet.changed_ = false;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Tablet::GetState(EfiAbsolutePointerProtocol* self, EfiAbsolutePointerState* state)
{
    if (!state)
        return EFI_INVALID_PARAMETER;
    Tablet& tablet = *reinterpret_cast<Instance*>(self)->owner;
    if (!tablet.changed_)
        return EFI_NOT_READY;
    *state = tablet.state_;
    tablet.changed_ = false;
    return EFI_SUCCESS;
}

void EFIAPI Tablet::WaitNotify(EfiEvent event, void* context)
{
    auto* tablet = static_cast<Tablet*>(context);
    if (tablet->changed_)
        tablet->events_.Signal(event);
}

}  // namespace hosted
