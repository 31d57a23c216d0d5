/*
 * Two text input protocols are served from one keyboard queue, so a key read through either is
 * gone for the other. Press stamps a key with the current toggle state, queues it and then runs
 * the matching notifications. The protocol functions get from the interface pointer back to the
 * Keyboard through Of, and the wait events are signalled from WaitNotify while the queue holds
 * something.
 */
#include "tests/firmware/SimpleTextInput.h"

#include <algorithm>

#include "tests/firmware/Events.h"

namespace hosted {

namespace {

constexpr u32 NotifyWait = 0x00000100;

// The test is one-sided: states that the registration leaves without Valid match anything. A
// registration for 'a' with no shift state matches 'a' pressed with or without Shift.
bool Matches(const EfiKeyData& registered, const EfiKeyData& pressed)
{
    if (registered.key.scanCode != pressed.key.scanCode || registered.key.unicodeChar != pressed.key.unicodeChar)
        return false;
    // The states count only when the registration gives them.
    if (Has(registered.keyState.keyShiftState, KeyShiftState::Valid) &&
        registered.keyState.keyShiftState != pressed.keyState.keyShiftState)
        return false;
    if (Has(registered.keyState.keyToggleState, KeyToggleState::Valid) &&
        registered.keyState.keyToggleState != pressed.keyState.keyToggleState)
        return false;
    return true;
}

}  // namespace

Keyboard::Keyboard(Events& events) : events_(events)
{
    in_ = {{Reset, ReadKeyStroke, nullptr}, this};
    inEx_ = {{ResetEx, ReadKeyStrokeEx, nullptr, SetState, RegisterKeyNotify, UnregisterKeyNotify}, this};
    // The events are created after the instances are assigned, since the assignment puts nullptr
    // in the fields that Create fills.
    events_.Create(NotifyWait, Tpl::Notify, WaitNotify, this, nullptr, &in_.protocol.waitForKey);
    events_.Create(NotifyWait, Tpl::Notify, WaitNotify, this, nullptr, &inEx_.protocol.waitForKeyEx);
}

Keyboard& Keyboard::Of(EfiSimpleTextInputProtocol* self)
{
    // The cast holds because protocol is the first member of InInstance; it must stay first.
    return *reinterpret_cast<InInstance*>(self)->owner;
}

Keyboard& Keyboard::Of(EfiSimpleTextInputExProtocol* self)
{
    return *reinterpret_cast<InExInstance*>(self)->owner;
}

void EFIAPI Keyboard::WaitNotify(EfiEvent event, void* context)
{
    if (!static_cast<Keyboard*>(context)->queue_.empty())
        static_cast<Keyboard*>(context)->events_.Signal(event);
}

void Keyboard::Press(const EfiKeyData& key)
{
    EfiKeyData stated = key;
    stated.keyState.keyShiftState |= KeyShiftState::Valid;
    // The toggle state comes from the last SetState, whatever the caller put in the key.
    stated.keyState.keyToggleState = toggle_;
    queue_.push_back(stated);
    // The notifications run as the keyboard driver's do, at TPL_CALLBACK.
    const Tpl old = events_.RaiseTpl(Tpl::Callback);
    // The loop goes by index and reads the size each time, because a notification may register
    // another and make the vector reallocate.
    for (usize i = 0; i < notifications_.size(); ++i) {
        if (Matches(notifications_[i]->key, stated)) {
            // Each function gets its own copy, so what it writes there reaches neither the queue
            // nor the next function.
            EfiKeyData copy = stated;
            notifications_[i]->notify(&copy);
        }
    }
    events_.RestoreTpl(old);
}

EFI_STATUS EFIAPI Keyboard::Reset(EfiSimpleTextInputProtocol* self, bool)
{
    Of(self).queue_.clear();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Keyboard::ResetEx(EfiSimpleTextInputExProtocol* self, bool)
{
    Of(self).queue_.clear();
    return EFI_SUCCESS;
}

void Keyboard::DropShiftOnlyKeys()
{
    // Only the front is looked at: of shift, 'a', shift, the first goes and the last stays until
    // 'a' has been read.
    while (!queue_.empty() && queue_.front().key.scanCode == ScanCode::Null && queue_.front().key.unicodeChar == 0)
        queue_.pop_front();
}

EFI_STATUS EFIAPI Keyboard::ReadKeyStroke(EfiSimpleTextInputProtocol* self, EfiInputKey* key)
{
    if (!key)
        return EFI_INVALID_PARAMETER;
    Keyboard& keyboard = Of(self);
    // Keys that are only a change of shift state have nothing to say to the simple protocol.
    keyboard.DropShiftOnlyKeys();
    // The queue is checked after the drop, which may have emptied it.
    if (keyboard.queue_.empty())
        return EFI_NOT_READY;
    *key = keyboard.queue_.front().key;
    keyboard.queue_.pop_front();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Keyboard::ReadKeyStrokeEx(EfiSimpleTextInputExProtocol* self, EfiKeyData* key)
{
    if (!key)
        return EFI_INVALID_PARAMETER;
    Keyboard& keyboard = Of(self);
    // A key that only changes the shift state is reported only to whoever asked for such keys.
    if (!Has(keyboard.toggle_, KeyToggleState::KeyStateExposed))
        keyboard.DropShiftOnlyKeys();
    if (keyboard.queue_.empty())
        return EFI_NOT_READY;
    *key = keyboard.queue_.front();
    keyboard.queue_.pop_front();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Keyboard::SetState(EfiSimpleTextInputExProtocol* self, KeyToggleState* state)
{
    if (!state)
        return EFI_INVALID_PARAMETER;
    if (!Has(*state, KeyToggleState::Valid))
        return EFI_UNSUPPORTED;
    // The whole value is kept, so KeyStateExposed set here decides what ReadKeyStrokeEx drops. A
    // state without Valid changes nothing.
    Of(self).toggle_ = *state;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Keyboard::RegisterKeyNotify(EfiSimpleTextInputExProtocol* self, EfiKeyData* key, EfiKeyNotify notify,
                                              void** handle)
{
    if (!key || !notify || !handle)
        return EFI_INVALID_PARAMETER;
    Keyboard& keyboard = Of(self);
    // The same key and function registered again is the same registration.
    for (const auto& existing : keyboard.notifications_) {
        // Matching both ways makes the one-sided test an equality. An 'a' without a shift state
        // matches a new 'a' with Shift, but not the reverse, so the two stay separate
        // registrations.
        if (existing->notify == notify && Matches(existing->key, *key) && Matches(*key, existing->key)) {
            *handle = existing.get();
            return EFI_SUCCESS;
        }
    }
    // The handle is the notification's own address, which stays the same when the vector grows
    // because each one is allocated separately.
    keyboard.notifications_.push_back(std::make_unique<Notification>(Notification{*key, notify}));
    *handle = keyboard.notifications_.back().get();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Keyboard::UnregisterKeyNotify(EfiSimpleTextInputExProtocol* self, void* handle)
{
    // The handle is only compared, never dereferenced, so a null or unknown one removes nothing
    // and gives EFI_INVALID_PARAMETER.
    const auto removed = std::erase_if(Of(self).notifications_,
                                       [handle](const auto& notification) { return notification.get() == handle; });
    return removed ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

}  // namespace hosted
