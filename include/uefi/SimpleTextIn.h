// The Simple Text Input protocol: keys as a scan code or a character.
#pragma once

#include "uefi/Status.h"

enum class ScanCode : u16 {
    Null = 0x00,
    Up = 0x01,
    Down = 0x02,
    Right = 0x03,
    Left = 0x04,
    Home = 0x05,
    End = 0x06,
    Insert = 0x07,
    Delete = 0x08,
    PageUp = 0x09,
    PageDown = 0x0A,
    F1 = 0x0B,
    F2 = 0x0C,
    F3 = 0x0D,
    F4 = 0x0E,
    F5 = 0x0F,
    F6 = 0x10,
    F7 = 0x11,
    F8 = 0x12,
    F9 = 0x13,
    F10 = 0x14,
    F11 = 0x15,
    F12 = 0x16,
    Escape = 0x17,
    F13 = 0x68,
    F14 = 0x69,
    F15 = 0x6A,
    F16 = 0x6B,
    F17 = 0x6C,
    F18 = 0x6D,
    F19 = 0x6E,
    F20 = 0x6F,
    F21 = 0x70,
    F22 = 0x71,
    F23 = 0x72,
    F24 = 0x73,
    Mute = 0x7F,
    VolumeUp = 0x80,
    VolumeDown = 0x81,
    BrightnessUp = 0x100,
    BrightnessDown = 0x101,
    Suspend = 0x102,
    Hibernate = 0x103,
    ToggleDisplay = 0x104,
    Recovery = 0x105,
    Eject = 0x106,
};

struct EfiInputKey {
    ScanCode scanCode;
    char16_t unicodeChar;
};
static_assert(sizeof(EfiInputKey) == 4);

struct EfiSimpleTextInputProtocol {
    static constexpr Guid Id = "387477C1-69C7-11D2-8E39-00A0C969723B"_guid;

    EFI_STATUS(EFIAPI* Reset)(EfiSimpleTextInputProtocol* self, bool extendedVerification);
    // EFI_NOT_READY when no key is waiting.
    EFI_STATUS(EFIAPI* ReadKeyStroke)(EfiSimpleTextInputProtocol* self, EfiInputKey* key);
    EfiEvent waitForKey;
};
static_assert(sizeof(EfiSimpleTextInputProtocol) == 24);
