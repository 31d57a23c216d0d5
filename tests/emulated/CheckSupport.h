// What every check program that the emulated tests boot shares: lines on the debug console, which the tests wait
// for, and the driver's own volume handed to the firmware's dispatcher.
#pragma once

#include <string_view>

#include "board/EmbeddedVolume.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/Pool.h"
#include "runtime/Hardware.h"
#include "uefi/DxeServices.h"

namespace check {

inline constexpr u16 DebugConsolePort = 0x402;

template <typename... Args>
void Say(std::string_view format, const Args&... arguments)
{
    const auto line = FormatAsciiString(format, arguments...);
    for (const char c : line)
        Hardware::OutPort<u8>(DebugConsolePort, static_cast<u8>(c));
    Hardware::OutPort<u8>(DebugConsolePort, '\n');
}

inline EFI_STATUS AddThemeVolume()
{
    auto* dxe = static_cast<EfiDxeServices*>(FindConfigurationTable(EfiDxeServices::Id));
    if (!dxe || dxe->header.signature != EfiDxeServices::Signature)
        return EFI_UNSUPPORTED;
    // The firmware reads the volume where it lies for as long as the check runs.
    auto volume = TRY(Buffer::CopyOf(EmbeddedSetupVolume()));
    EfiHandle handle = nullptr;
    TRY(dxe->ProcessFirmwareVolume(volume.data(), volume.size(), &handle));
    static_cast<void>(volume.Release());
    return EFI_SUCCESS;
}

// Connects every driver to every controller it can drive, twice, so that the disks' file systems are there: a check
// starts before the firmware's boot manager has connected them.
inline void ConnectAllControllers()
{
    for (int round = 0; round < 2; ++round) {
        usize count = 0;
        EfiHandle* handles = nullptr;
        if (Failed(BootServices().LocateHandleBuffer(SearchType::AllHandles, nullptr, nullptr, &count, &handles)))
            return;
        const PoolArray<EfiHandle> owned = PoolArray<EfiHandle>::Adopt(handles, count);
        for (const EfiHandle handle : owned)
            BootServices().ConnectController(handle, nullptr, nullptr, true);
    }
}

}  // namespace check
