// The board's key input service: each key with its shift and toggle state, its position on the keyboard and the
// keyboard's own code for it, so that a key can be told apart however the keyboard layout maps it.
#pragma once

#include "uefi/SimpleTextInEx.h"

// The position of a key on the keyboard, as the HII keyboard layouts number them.
enum class KeyPosition : u32 { None = 0, CapsLock = 31, NumLock = 85, ScrollLock = 103 };

// The keyboard's make code (scan code set 1) for a key.
enum class RawKeyCode : u8 { None = 0, Delete = 0x53 };

struct KeyData {
    ScanCode scanCode;   // Null for character keys.
    char16_t character;  // 0 for function keys.
    KeyShiftState shiftState;
    KeyToggleState toggleState;  // KeyStateExposed marks a record that only reports a change of the lock keys.
    u8 reserved1[3];
    KeyPosition position;
    u8 reserved2;
    RawKeyCode rawCode;
    u8 reserved3[2];
};
static_assert(sizeof(KeyData) == 20);
static_assert(offsetof(KeyData, toggleState) == 8 && offsetof(KeyData, position) == 12 &&
              offsetof(KeyData, rawCode) == 17);

struct KeyCodeInputProtocol {
    static constexpr Guid Id = "0ADFB62D-FF74-484C-8944-F85C4BEA87A8"_guid;

    EFI_STATUS(EFIAPI* Reset)(KeyCodeInputProtocol* self, bool extendedVerification);
    // EFI_NOT_READY when no key is waiting.
    EFI_STATUS(EFIAPI* ReadKey)(KeyCodeInputProtocol* self, KeyData* key);
    EfiEvent waitForKey;
};
static_assert(sizeof(KeyCodeInputProtocol) == 24);
