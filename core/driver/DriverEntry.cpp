// Where the firmware's driver dispatcher enters the driver, once per boot.

#include "core/driver/Engine.h"
#include "core/support/Firmware.h"

extern "C" EFI_STATUS EFIAPI DriverEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    return StartEngine(image);
}
