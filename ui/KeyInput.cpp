#include "ui/KeyInput.h"

#include <array>

#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "uefi/SimpleTextIn.h"

namespace {

constexpr Duration KeyWait = Milliseconds(50);

bool OnlyReportsLockKeys(const KeyData& key)
{
    return Has(key.toggleState, KeyToggleState::KeyStateExposed) && key.scanCode == ScanCode::Null &&
           key.character == 0;
}

}  // namespace

EFI_STATUS ReadKeyWithTimeout(KeyData& key)
{
    auto* input = HandleProtocol<KeyCodeInputProtocol>(SystemTable().consoleInHandle).value_or(nullptr);
    EfiSimpleTextInputProtocol* console = SystemTable().conIn;
    // Without the platform's key service the console's keyboard gives the keys, without shift state or raw codes;
    // without either the wait still passes, so that a loop that asks again lets the timers run.
    EfiEvent keyEvent = input ? input->waitForKey : console ? console->waitForKey : nullptr;
    {
        const Event timer = TRY(StartTimerEvent(TimerType::Relative, KeyWait));
        const std::array events = {keyEvent ? keyEvent : timer.Handle(), timer.Handle()};
        usize index = 0;
        const EFI_STATUS waited = BootServices().WaitForEvent(keyEvent ? 2 : 1, events.data(), &index);
        if (Failed(waited))
            return waited;
        if (!keyEvent || index == 1)
            return EFI_NOT_READY;
    }
    if (!input) {
        EfiInputKey stroke{};
        TRY(console->ReadKeyStroke(console, &stroke));
        key = KeyData{.scanCode = stroke.scanCode, .character = stroke.unicodeChar};
        return EFI_SUCCESS;
    }
    const EFI_STATUS status = input->ReadKey(input, &key);
    if (Failed(status))
        return status;
    // Keys that came while the screen was busy are stale by now.
    for (KeyData queued{}; input->ReadKey(input, &queued) == EFI_SUCCESS;) {
        if (OnlyReportsLockKeys(queued))
            break;
    }
    return OnlyReportsLockKeys(key) ? EFI_NOT_READY : EFI_SUCCESS;
}
