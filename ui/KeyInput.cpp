#include "ui/KeyInput.h"

#include <array>

#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/Protocols.h"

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
    auto* input = TRY(HandleProtocol<KeyCodeInputProtocol>(SystemTable().consoleInHandle));
    {
        const Event timer = TRY(StartTimerEvent(TimerType::Relative, KeyWait));
        const std::array events = {input->waitForKey, timer.Handle()};
        usize index = 0;
        const EFI_STATUS waited = BootServices().WaitForEvent(events.size(), events.data(), &index);
        if (Failed(waited))
            return waited;
        if (index == 1)
            return EFI_NOT_READY;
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
