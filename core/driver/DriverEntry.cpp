// Where the firmware's driver dispatcher enters the driver, once per boot.

#include "core/driver/Engine.h"
#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "runtime/Hardware.h"

extern "C" EFI_STATUS EFIAPI DriverEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    // A board whose chipset is not the one that the driver's direct accesses were written for simulates that one.
    Hardware::UseSimulatedChipset(FindProtocol<SimulatedChipsetProtocol>());
    return StartEngine(image);
}
