// The Simple Text Input Ex protocol: keys with the state of the shift and toggle keys, and key notifications.
#pragma once

#include "Flags.h"
#include "uefi/SimpleTextIn.h"

enum class KeyShiftState : u32 {
    None = 0,
    RightShift = 0x001,
    LeftShift = 0x002,
    RightControl = 0x004,
    LeftControl = 0x008,
    RightAlt = 0x010,
    LeftAlt = 0x020,
    RightLogo = 0x040,
    LeftLogo = 0x080,
    Menu = 0x100,
    SysReq = 0x200,
    // Without it, the firmware does not report the shift state at all.
    Valid = 0x80000000,
};
FLAG_ENUM(KeyShiftState);

enum class KeyToggleState : u8 {
    None = 0,
    ScrollLock = 0x01,
    NumLock = 0x02,
    CapsLock = 0x04,
    // Asks for keys that only change the state, such as a lone shift, to be reported too.
    KeyStateExposed = 0x40,
    Valid = 0x80,
};
FLAG_ENUM(KeyToggleState);

struct EfiKeyState {
    KeyShiftState keyShiftState;
    KeyToggleState keyToggleState;
};
static_assert(sizeof(EfiKeyState) == 8);

struct EfiKeyData {
    EfiInputKey key;
    EfiKeyState keyState;
};
static_assert(sizeof(EfiKeyData) == 12);

using EfiKeyNotify = EFI_STATUS(EFIAPI*)(EfiKeyData* key);

struct EfiSimpleTextInputExProtocol {
    static constexpr Guid Id = "DD9E7534-7762-4698-8C14-F58517A625AA"_guid;

    EFI_STATUS(EFIAPI* Reset)(EfiSimpleTextInputExProtocol* self, bool extendedVerification);
    // EFI_NOT_READY when no key is waiting.
    EFI_STATUS(EFIAPI* ReadKeyStrokeEx)(EfiSimpleTextInputExProtocol* self, EfiKeyData* key);
    EfiEvent waitForKeyEx;
    EFI_STATUS(EFIAPI* SetState)(EfiSimpleTextInputExProtocol* self, KeyToggleState* toggleState);
    EFI_STATUS(EFIAPI* RegisterKeyNotify)(EfiSimpleTextInputExProtocol* self, EfiKeyData* key, EfiKeyNotify notify,
                                          void** handle);
    EFI_STATUS(EFIAPI* UnregisterKeyNotify)(EfiSimpleTextInputExProtocol* self, void* handle);
};
static_assert(sizeof(EfiSimpleTextInputExProtocol) == 48);
