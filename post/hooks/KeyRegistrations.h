// Key combinations that the board maker's hooks register for notifications while POST runs. A combination that names
// a modifier of both sides (left and right CTRL) is registered for each side alone and for both, since firmware may
// compare the states exactly; firmware that compares loosely calls every registration that a press contains, so each
// registration acts only on a press of exactly its own state, and a press acts once.
#pragma once

#include <array>
#include <span>
#include <utility>
#include <vector>

#include "core/support/Event.h"
#include "uefi/SimpleTextInEx.h"

inline constexpr KeyShiftState ShiftBits = KeyShiftState::LeftShift | KeyShiftState::RightShift;
inline constexpr KeyShiftState ControlBits = KeyShiftState::LeftControl | KeyShiftState::RightControl;
inline constexpr KeyShiftState AltBits = KeyShiftState::LeftAlt | KeyShiftState::RightAlt;
inline constexpr KeyShiftState ModifierBits = ShiftBits | ControlBits | AltBits;

// Every shift state that presses each modifier of `both` on one side or on both, with the valid bit.
struct SideStates {
    std::array<KeyShiftState, 27> states{};
    usize count = 0;
};

constexpr SideStates EachSide(KeyShiftState both)
{
    SideStates result;
    result.states[result.count++] = KeyShiftState::Valid;
    for (const KeyShiftState pair : {ShiftBits, ControlBits, AltBits}) {
        if ((both & pair) != pair)
            continue;
        const usize before = result.count;
        result.count = 0;
        std::array<KeyShiftState, 27> grown{};
        for (usize i = 0; i < before; ++i) {
            const KeyShiftState lower =
                pair & (KeyShiftState::RightShift | KeyShiftState::RightControl | KeyShiftState::RightAlt);
            for (const KeyShiftState side : {lower, pair & ~lower, pair})
                grown[result.count++] = result.states[i] | side;
        }
        result.states = grown;
    }
    return result;
}

// The notification functions of one combination, one for each of its states. `OnPress` runs once per press.
template <KeyShiftState Both, void (*OnPress)()>
class KeyCombination {
public:
    static constexpr SideStates States = EachSide(Both);

    static constexpr std::span<const EfiKeyNotify> Notifies() { return std::span(notifies_).first(States.count); }

private:
    template <usize I>
    static EFI_STATUS EFIAPI Notify(EfiKeyData* key)
    {
        if (key && (key->keyState.keyShiftState & ModifierBits) == (States.states[I] & ModifierBits))
            OnPress();
        return EFI_SUCCESS;
    }

    template <usize... I>
    static constexpr std::array<EfiKeyNotify, sizeof...(I)> MakeNotifies(std::index_sequence<I...>)
    {
        return {&Notify<I>...};
    }

    static constexpr std::array<EfiKeyNotify, 27> notifies_ = MakeNotifies(std::make_index_sequence<27>());
};

// The registrations of one hook on the keyboards, so that they can all be removed again, each once.
class KeyRegistrations {
public:
    // Registers the key with each state and its notification on the keyboard.
    void Register(EfiSimpleTextInputExProtocol& keyboard, EfiInputKey key, std::span<const KeyShiftState> states,
                  std::span<const EfiKeyNotify> notifies);
    void UnregisterAll();
    // From inside one of their own notifications: the keyboard driver is still walking its list of them, so they are
    // removed once it is done, by an event of the same priority. None of them acts meanwhile.
    void UnregisterAllLater();
    // Whether a press may still act on them.
    bool Active() const { return count_ != 0 && !leaving_; }

private:
    struct Entry {
        EfiSimpleTextInputExProtocol* keyboard;
        void* handle;
    };
    // Eight keyboards with two keys of nine states at most; a fixed array, so that nothing of it is on the pool.
    std::array<Entry, 8 * 2 * 9> entries_{};
    usize count_ = 0;
    bool leaving_ = false;
    Event later_;
};

// The keyboards with key notifications, in the firmware's handle order, at most the first eight.
std::vector<EfiSimpleTextInputExProtocol*> KeyboardsForNotifications();
