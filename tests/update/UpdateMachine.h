// A machine for the firmware-update tests: the board with its flash engine, a system disk that holds the simulated
// flash part, a USB stick, and a few seconds of POST in which F6 can be pressed.
#pragma once

#include <chrono>
#include <vector>

#include "board/chipset/SimulatedChipset.h"
#include "board/services/FlashEngine.h"
#include "tests/firmware/Machine.h"
#include "tests/firmware/MachineHardware.h"
#include "tests/update/UpdateImages.h"
#include "ui/dialogs/MessageBox.h"

#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#endif

namespace update_tests {

using namespace std::chrono_literals;

inline constexpr Guid BoardTimeoutGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
inline constexpr Guid UpdateRequestGuid = "BBD1FC96-035D-41E6-A79C-7C5F9DAC5108"_guid;

inline std::vector<u8> Utf16(std::u16string_view text, bool terminated = false)
{
    std::vector<u8> bytes;
    for (const char16_t c : text)
        bytes.insert(bytes.end(), {static_cast<u8>(c), static_cast<u8>(c >> 8)});
    if (terminated)
        bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

struct UpdateMachine {
    Machine machine;
    hosted::FileTree& disk = machine.AddDisk();
    hosted::FileTree& stick = machine.AddUsbStick();

    explicit UpdateMachine(u16 timeout = 5)
    {
        const std::vector<u8> seconds{static_cast<u8>(timeout), 0};
        machine.Nvram().Write(u"Timeout", seconds);
        machine.Nvram().Write(u"TvxBootTimeout", BoardTimeoutGuid, VariableAttributes::StoredForAll, seconds);
    }

    // The board boots and hands the machine to the POST flow, which runs until it waits.
    void Boot()
    {
#if __has_feature(address_sanitizer)
        const __lsan::ScopedDisabler abandoned;
#endif
        machine.Boot();
    }

    void Press(std::initializer_list<hosted::Key> keys)
    {
#if __has_feature(address_sanitizer)
        const __lsan::ScopedDisabler abandoned;
#endif
        machine.Press(keys);
    }

    std::vector<u8> Flash() const { return disk.Read(u"\\FLASH.ROM").value_or(std::vector<u8>{}); }

    void Request(std::u16string_view name, std::span<const u8> value)
    {
        machine.Nvram().Write(name, UpdateRequestGuid, VariableAttributes::StoredForAll, value);
    }
    bool HasRequest(std::u16string_view name) { return machine.Nvram().Read(name, UpdateRequestGuid).has_value(); }

    // The text of the message box that waits for an answer, if one does.
    std::u16string Message() const
    {
        const MessageBoxWindow* box = RunningMessageBox();
        return box ? std::u16string(box->Message()) : std::u16string();
    }
};

}  // namespace update_tests
