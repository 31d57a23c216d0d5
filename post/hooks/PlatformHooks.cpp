#include "post/hooks/PlatformHooks.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "platform/BootImageHook.h"
#include "platform/CmosAccess.h"
#include "platform/SataDeviceInfo.h"
#include "post/hooks/HookVariables.h"
#include "runtime/Hardware.h"
#include "uefi/SimpleTextIn.h"

namespace {

constexpr u16 MonitorIndexPort = 0x295;
constexpr u16 MonitorDataPort = 0x296;
constexpr u8 MonitorBankSelect = 0x4E;
constexpr u8 MonitorReferenceRegister = 9;
constexpr u32 TemperatureTargetMsr = 0x1A2;

// Processors whose reference temperature is below the usual one.
constexpr std::string_view LowReferenceProcessors[] = {
    "Intel(R) Core(TM) i7-6700K CPU @ 4.00GHz",
    "Intel(R) Core(TM) i7-7700K CPU @ 4.20GHz",
};
constexpr u8 LowReference = 82;
constexpr u8 UsualReference = 90;

// Waits for a text input when there is none yet; acts once.
constinit bool consoleReadySignalled = false;
constinit Event consoleInArrival;

void SignalGroupNow()
{
    // Listeners learn of it through the group alone.
    if (auto event = Event::CreateInGroup(ConsoleReadyGroup, [] {}))
        event->Signal();
}

void WaitForConsoleInput()
{
    if (consoleReadySignalled)
        return;
    if (SystemTable().conIn) {
        SignalGroupNow();
        consoleReadySignalled = true;
        consoleInArrival.Close();
        return;
    }
    if (!consoleInArrival)
        if (auto event = Event::CreateForProtocol(EfiSimpleTextInputProtocol::Id, WaitForConsoleInput))
            consoleInArrival = *std::move(event);
}

}  // namespace

std::array<char, 48> ProcessorBrandString()
{
    std::array<char, 48> brand{};
    for (u32 leaf = 0; leaf < 3; ++leaf) {
        const CpuidRegisters registers = Hardware::Cpuid(0x80000002 + leaf);
        std::memcpy(brand.data() + leaf * 16, &registers, 16);
    }
    return brand;
}

void WriteHwMonitorReference(u8 value)
{
    Hardware::OutPort<u8>(MonitorIndexPort, MonitorBankSelect);
    const u8 bank = Hardware::InPort<u8>(MonitorDataPort);
    Hardware::OutPort<u8>(MonitorDataPort, static_cast<u8>((bank & 0xF7) | 7));
    Hardware::OutPort<u8>(MonitorIndexPort, MonitorReferenceRegister);
    Hardware::OutPort<u8>(MonitorDataPort, value);
}

u8 SetHwMonitorReference()
{
    // Without "Setup" the choice is automatic.
    const auto setup = ReadSetupVariable();
    u8 value = setup ? (*setup)->referenceTemperature : 0;
    if (value == 0) {
        const auto brand = ProcessorBrandString();
        const std::string_view text(brand.data(), 40);
        value = UsualReference;
        for (const std::string_view model : LowReferenceProcessors)
            if (text.starts_with(model))
                value = LowReference;
    }
    WriteHwMonitorReference(value);
    return value;
}

EFI_STATUS SetHwMonitorTjMax()
{
    WriteHwMonitorReference(static_cast<u8>(Hardware::ReadMsr(TemperatureTargetMsr) >> 16));
    return EFI_SUCCESS;
}

EFI_STATUS SignalSataInfoReady()
{
    auto* sata = TRY(LocateProtocol<SataDeviceInfoProtocol>());
    if (sata->devices)
        return EFI_SUCCESS;
    TRY(sata->Collect(sata, &sata->devices));
    return StatusOf(InstallInterface(SataInfoReadyProtocolGuid, nullptr));
}

void SignalConsoleReadyGroup()
{
    if (SystemTable().conIn)
        SignalGroupNow();
    else
        WaitForConsoleInput();
}

EFI_STATUS ClearCmosToken8300()
{
    auto* cmos = TRY(LocateProtocol<CmosAccessProtocol>());
    return cmos->WriteToken(cmos, cmos_token::UserInterfaceReached, 0);
}

EFI_STATUS CallBootImageHookBefore()
{
    auto* hook = TRY(LocateProtocol<BootImageHookProtocol>());
    return hook->BeforeImage();
}

EFI_STATUS CallBootImageHookAfter()
{
    auto* hook = TRY(LocateProtocol<BootImageHookProtocol>());
    return hook->AfterImage();
}

void ForgetConsoleReadySignal()
{
    consoleReadySignalled = false;
    std::construct_at(&consoleInArrival);
}
