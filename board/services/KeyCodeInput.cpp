#include "board/services/KeyCodeInput.h"

#include <array>

#include "board/DebugLog.h"
#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "uefi/SystemTable.h"

namespace {

struct RawCodeOf {
    ScanCode scanCode;
    char16_t character;
    u8 rawCode;
};

// The make codes of the keys that have no printable character, and of the few control characters.
constexpr std::array RawCodes{
    RawCodeOf{ScanCode::Escape, 0, 0x01},
    RawCodeOf{ScanCode::F1, 0, 0x3B},
    RawCodeOf{ScanCode::F2, 0, 0x3C},
    RawCodeOf{ScanCode::F3, 0, 0x3D},
    RawCodeOf{ScanCode::F4, 0, 0x3E},
    RawCodeOf{ScanCode::F5, 0, 0x3F},
    RawCodeOf{ScanCode::F6, 0, 0x40},
    RawCodeOf{ScanCode::F7, 0, 0x41},
    RawCodeOf{ScanCode::F8, 0, 0x42},
    RawCodeOf{ScanCode::F9, 0, 0x43},
    RawCodeOf{ScanCode::F10, 0, 0x44},
    RawCodeOf{ScanCode::F11, 0, 0x57},
    RawCodeOf{ScanCode::F12, 0, 0x58},
    RawCodeOf{ScanCode::Home, 0, 0x47},
    RawCodeOf{ScanCode::Up, 0, 0x48},
    RawCodeOf{ScanCode::PageUp, 0, 0x49},
    RawCodeOf{ScanCode::Left, 0, 0x4B},
    RawCodeOf{ScanCode::Right, 0, 0x4D},
    RawCodeOf{ScanCode::End, 0, 0x4F},
    RawCodeOf{ScanCode::Down, 0, 0x50},
    RawCodeOf{ScanCode::PageDown, 0, 0x51},
    RawCodeOf{ScanCode::Insert, 0, 0x52},
    RawCodeOf{ScanCode::Delete, 0, static_cast<u8>(RawKeyCode::Delete)},
    RawCodeOf{ScanCode::Null, u'\b', 0x0E},
    RawCodeOf{ScanCode::Null, u'\t', 0x0F},
    RawCodeOf{ScanCode::Null, u'\r', 0x1C},
    RawCodeOf{ScanCode::Null, u' ', 0x39},
};

struct LockKey {
    KeyToggleState toggle;
    KeyPosition position;
};

constexpr std::array LockKeys{
    LockKey{KeyToggleState::CapsLock, KeyPosition::CapsLock},
    LockKey{KeyToggleState::NumLock, KeyPosition::NumLock},
    LockKey{KeyToggleState::ScrollLock, KeyPosition::ScrollLock},
};

constexpr KeyToggleState LockBits = KeyToggleState::CapsLock | KeyToggleState::NumLock | KeyToggleState::ScrollLock;

struct Service {
    KeyCodeInputProtocol protocol;
    EfiSimpleTextInputExProtocol* console;
    KeyToggleState toggles;
    // Whether the log has said since the last key that a reader waits for the next one.
    bool waitLogged;
};

// Lives as long as the machine runs: the driver keeps the interface. Each boot fills it anew.
constinit Service theService{};
constinit Service* const service = &theService;

EFI_STATUS EFIAPI Reset(KeyCodeInputProtocol*, bool extendedVerification)
{
    return service->console->Reset(service->console, extendedVerification);
}

EFI_STATUS EFIAPI ReadKey(KeyCodeInputProtocol*, KeyData* key)
{
    if (!key)
        return EFI_INVALID_PARAMETER;
    EfiKeyData read{};
    TRY(service->console->ReadKeyStrokeEx(service->console, &read));
    *key = TranslateKey(read, service->toggles);
    if (Has(read.keyState.keyToggleState, KeyToggleState::Valid))
        service->toggles = read.keyState.keyToggleState;
    // Without the key itself, so that a typed password leaves nothing of itself on the log. With the line below, a
    // test knows when the driver has taken a key and when it is done with it: keys that queue behind the one it
    // reads are dropped as typed ahead.
    BoardLog("key code input: a key was read");
    service->waitLogged = false;
    return EFI_SUCCESS;
}

// Runs while a reader waits for the key-wait event or checks it. The console's own event notifies above this
// priority, so that checking it here still reads the keyboard.
void EFIAPI CheckForKey(EfiEvent event, void*)
{
    if (!service->waitLogged) {
        service->waitLogged = true;
        BoardLog("key code input: waiting for a key");
    }
    if (BootServices().CheckEvent(service->console->waitForKeyEx) == EFI_SUCCESS)
        BootServices().SignalEvent(event);
}

}  // namespace

KeyData TranslateKey(const EfiKeyData& read, KeyToggleState earlierToggles)
{
    KeyData key{
        .scanCode = read.key.scanCode,
        .character = read.key.unicodeChar,
        .shiftState = read.keyState.keyShiftState,
        .toggleState = read.keyState.keyToggleState,
    };
    for (const RawCodeOf& entry : RawCodes) {
        if (entry.scanCode == key.scanCode && entry.character == key.character)
            key.rawCode = static_cast<RawKeyCode>(entry.rawCode);
    }
    // A lock key itself brings neither a scan code nor a character, only a new toggle state.
    if (key.scanCode == ScanCode::Null && key.character == 0 && Has(key.toggleState, KeyToggleState::Valid)) {
        key.toggleState |= KeyToggleState::KeyStateExposed;
        const KeyToggleState changed =
            (key.toggleState | earlierToggles) & ~(key.toggleState & earlierToggles) & LockBits;
        for (const LockKey& lock : LockKeys) {
            if (Has(changed, lock.toggle))
                key.position = lock.position;
        }
    }
    return key;
}

EFI_STATUS InstallKeyCodeInput()
{
    EfiSystemTable& system = SystemTable();
    if (!system.consoleInHandle)
        return EFI_NOT_READY;
    auto* console = TRY(HandleProtocol<EfiSimpleTextInputExProtocol>(system.consoleInHandle));
    // The key-wait event over the console's lives as long as this boot's services; the next boot makes its own.
    EfiEvent keyWait = nullptr;
    TRY(BootServices().CreateEvent(EventType::NotifyWait, Tpl::Callback, CheckForKey, nullptr, &keyWait));
    theService = Service{
        .protocol = {.Reset = Reset, .ReadKey = ReadKey, .waitForKey = keyWait},
        .console = console,
    };
    if (const EFI_STATUS installed = StatusOf(InstallProtocol(service->protocol, system.consoleInHandle));
        Failed(installed)) {
        BootServices().CloseEvent(keyWait);
        theService = Service{};
        return installed;
    }
    if (system.consoleOutHandle == system.consoleInHandle)
        return EFI_SUCCESS;
    BoardLog("key code input: on the console-input handle %p and on the console-output handle %p",
             reinterpret_cast<u64>(system.consoleInHandle), reinterpret_cast<u64>(system.consoleOutHandle));
    return StatusOf(InstallProtocol(service->protocol, system.consoleOutHandle));
}
