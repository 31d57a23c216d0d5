#include "post/hooks/KeyRegistrations.h"

#include "core/support/Protocols.h"

namespace {

constexpr usize MostKeyboards = 8;

}  // namespace

void KeyRegistrations::Register(EfiSimpleTextInputExProtocol& keyboard, EfiInputKey key,
                                std::span<const KeyShiftState> states, std::span<const EfiKeyNotify> notifies)
{
    for (usize i = 0; i < states.size() && i < notifies.size(); ++i) {
        EfiKeyData data{.key = key, .keyState = {.keyShiftState = states[i], .keyToggleState = KeyToggleState::None}};
        void* handle = nullptr;
        if (count_ == entries_.size())
            return;
        if (Succeeded(keyboard.RegisterKeyNotify(&keyboard, &data, notifies[i], &handle)) && handle)
            entries_[count_++] = {&keyboard, handle};
    }
}

void KeyRegistrations::UnregisterAllLater()
{
    leaving_ = true;
    if (!later_) {
        auto event = Event::CreateTimer([this] { UnregisterAll(); }, Tpl::Callback);
        if (!event) {
            UnregisterAll();  // Better now than never.
            return;
        }
        later_ = *std::move(event);
    }
    later_.Signal();
}

void KeyRegistrations::UnregisterAll()
{
    leaving_ = false;
    // Each handle is given back once: the list is empty afterwards, whatever the keyboards answer.
    const usize count = std::exchange(count_, 0);
    for (usize i = 0; i < count; ++i)
        entries_[i].keyboard->UnregisterKeyNotify(entries_[i].keyboard, entries_[i].handle);
}

std::vector<EfiSimpleTextInputExProtocol*> KeyboardsForNotifications()
{
    std::vector<EfiSimpleTextInputExProtocol*> keyboards;
    for (const EfiHandle handle : HandlesWith<EfiSimpleTextInputExProtocol>()) {
        if (keyboards.size() == MostKeyboards)
            break;
        if (auto* keyboard = FindProtocol<EfiSimpleTextInputExProtocol>(handle))
            keyboards.push_back(keyboard);
    }
    return keyboards;
}
