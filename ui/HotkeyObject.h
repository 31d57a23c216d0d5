// One key binding of a screen: a key, with the modifier keys that must be down with it, and what pressing it does.
#pragma once

#include <functional>
#include <span>

#include "platform/KeyCodeInput.h"
#include "ui/ObjectBase.h"

class ApplicationObject;
class HotkeyObject;

// A row of a table of key bindings, such as the setup screen's function keys. A row whose scan code no key has
// (0xFF) is switched off.
struct HotkeyRow {
    ScanCode scanCode;
    char16_t character;
    u32 shiftPattern;  // 0: no modifier key down.
    void (*handler)(ApplicationObject& application, HotkeyObject& hotkey);
    u32 flag;
};

class HotkeyObject : public ObjectBase {
public:
    using Callback = std::function<void(HotkeyObject& hotkey)>;

    EFI_STATUS Initialize(const HotkeyRow& row);
    void SetCallback(Callback callback) { callback_ = std::move(callback); }

    // A key action with the hotkey's scan code and character, and the modifier keys of its pattern: the callback
    // runs, and the action is used up.
    EFI_STATUS HandleAction(ActionObject& action) override;

    // Whether the key is this binding's.
    bool Matches(const KeyData& key) const;

    ScanCode scanCode{};
    char16_t character = 0;
    u32 shiftPattern = 0;
    u32 flag = 0;

private:
    Callback callback_;
};

// Whether a key is one of the rows': each compared as a hotkey compares it.
bool IsHotkeyOfRows(const KeyData& key, std::span<const HotkeyRow> rows);
