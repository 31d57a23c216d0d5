// The reference board's boot phase: what a mainboard's own drivers and boot manager do before they hand the machine
// to the setup driver, done here on top of the emulator's stock firmware, which is started with this image.
#include <vector>

#include "PostServicesProtocol.h"
#include "board/BoardVolume.h"
#include "board/BootGraphics.h"
#include "board/BootOptions.h"
#include "board/DebugLog.h"
#include "board/MachineConditions.h"
#include "board/PlatformVariables.h"
#include "board/SetupDriver.h"
#include "board/chipset/SimulatedChipset.h"
#include "board/forms/BoardForms.h"
#include "board/services/BoardInfo.h"
#include "board/services/BootDeviceListHost.h"
#include "board/services/BootImageHook.h"
#include "board/services/CmosTokens.h"
#include "board/services/ConsoleScreenMode.h"
#include "board/services/DisplayEdid.h"
#include "board/services/DrivePortInfo.h"
#include "board/services/DynamicStrings.h"
#include "board/services/FanInfo.h"
#include "board/services/FavoriteSlots.h"
#include "board/services/FlashEngine.h"
#include "board/services/KeyCodeInput.h"
#include "board/services/LegacyRegionCopy.h"
#include "board/services/MailClient.h"
#include "board/services/ManagementEngine.h"
#include "board/services/MemoryTweak.h"
#include "board/services/MousePointer.h"
#include "board/services/NetworkClient.h"
#include "board/services/PostFlags.h"
#include "board/services/ProcessorMemory.h"
#include "board/services/SataDeviceInfo.h"
#include "board/services/SetupDefaultsSource.h"
#include "board/services/SignatureList.h"
#include "board/services/SmbusHost.h"
#include "board/services/SuperIoStatus.h"
#include "board/services/UsbDeviceTable.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/Protocols.h"
#include "uefi/SimpleTextIn.h"
#include "uefi/SimpleTextOut.h"

namespace {

// Connecting a controller can bring new handles, which are connected in the next round.
void ConnectAllControllers()
{
    usize connected = 0;
    for (int round = 0; round < 2; ++round) {
        connected = 0;
        usize count = 0;
        EfiHandle* handles = nullptr;
        if (Failed(BootServices().LocateHandleBuffer(SearchType::AllHandles, nullptr, nullptr, &count, &handles)))
            return;
        const PoolArray<EfiHandle> owned = PoolArray<EfiHandle>::Adopt(handles, count);
        for (const EfiHandle handle : owned)
            connected += Succeeded(BootServices().ConnectController(handle, nullptr, nullptr, true));
    }
    BoardLog("devices: connected %d controllers", connected);
}

void Step(const char* what, EFI_STATUS status)
{
    BoardLog("%a: %r", what, status);
}

// What the board does while no POST flow has the machine: it says why, and restarts on a key.
[[noreturn]] void WaitForKeyAndReset(const char16_t* reason)
{
    EfiSystemTable& system = SystemTable();
    EfiSimpleTextInputProtocol* in = system.conIn;
    // Keys pressed before the question was asked do not answer it.
    EfiInputKey key{};
    while (in && in->ReadKeyStroke(in, &key) == EFI_SUCCESS) {
    }
    if (EfiSimpleTextOutputProtocol* out = system.conOut) {
        out->ClearScreen(out);
        out->OutputString(out, FormatString(u"Torvex reference board: %s.\r\nThe board's debug log says more. "
                                            u"Press a key to restart.\r\n",
                                            reason)
                                   .c_str());
    }
    BoardLog("%s; press a key to restart the machine", reason);
    if (in) {
        usize index = 0;
        BootServices().WaitForEvent(1, &in->waitForKey, &index);
    }
    BoardLog("restarting");
    ResetSystem(ResetType::Cold);
}

}  // namespace

extern "C" EFI_STATUS EFIAPI BoardEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    BoardLog("boot phase starts on %s, firmware revision %x", systemTable->firmwareVendor,
             systemTable->firmwareRevision);
    // The stock firmware's boot manager armed the watchdog for the image that it started, which this one is.
    BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
    Step("simulated chipset", InstallSimulatedChipset());
    ConnectAllControllers();
    Step("platform variables", OverlayPlatformVariables());
    Step("stock firmware's boot options", RemoveFirmwareOptions());
    Step("boot options for disks", AddOptionsForDisks());
    Step("key code input", InstallKeyCodeInput());
    Step("console screen mode", InstallConsoleScreenMode());
    Step("display EDID", InstallDisplayEdid());
    Step("board information", InstallBoardInfo());
    Step("flash engine", InstallFlashEngine());
    Step("processor and memory", InstallProcessorAndMemoryInfo());
    Step("CMOS tokens", InstallCmosTokens());
    Step("POST flags", InstallPostFlags());
    Step("management engine", InstallManagementEngine());
    Step("signature lists", InstallSignatureList());
    Step("setup defaults source", InstallSetupDefaultsSource());
    Step("legacy region copies", InstallLegacyRegionCopy());
    Step("SATA device information", InstallSataDeviceInfo());
    Step("boot image hook", InstallBootImageHook());
    Step("favourite boot devices' host", InstallBootDeviceListHost());
    Step("drive ports", InstallDrivePortInfo());
    Step("SMBus host", InstallSmbusHost());
    Step("USB device table", InstallUsbDeviceTable());
    Step("super-I/O status", PublishSuperIoStatus());
    Step("pointer", InstallMousePointer());
    Step("fans", InstallFanInfo());
    Step("dynamic strings", InstallDynamicStrings());
    Step("memory timings", InstallMemoryTweak());
    Step("network client", InstallNetworkClient());
    Step("mail client", InstallMailClient());
    Step("setup forms", PublishBoardForms());
    Step("favourite slots", InstallFavoriteSlotTable());
    Step("machine conditions", ApplyMachineConditions());
    Step("board volume", PublishBoardVolume());
    Step("firmware's logo", RemoveFirmwareLogo());

    const EFI_STATUS dispatched = DispatchSetupVolume();
    if (Failed(dispatched) || !SetupDriverAnswers())
        WaitForKeyAndReset(u"the setup driver did not come up");
    BoardLog("setup driver is up");

    auto* post = FindProtocol<PostServicesProtocol>();
    BoardLog("handing the machine to the POST flow");
    // It returns only when a boot flow hands the boot back to the platform, which this board does not take up.
    const EFI_STATUS result = post->RunPostToBoot();
    BoardLog("the POST flow returned %r", result);
    WaitForKeyAndReset(u"the POST flow returned");
}
