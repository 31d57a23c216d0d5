// The drive operations of the board's SATA device service: the drive on a port of the board's SATA controller, found
// among the disks that the firmware drives, and described from its ATA IDENTIFY data.
#pragma once

#include "platform/SataDeviceInfo.h"

EFI_STATUS EFIAPI FindSataDrive(u32 first, u64 second, u8 bus, u8 device, u8 function, u8 port, u8 type, void** found);
EFI_STATUS EFIAPI SataDriveModel(void* drive, char** text);
EFI_STATUS EFIAPI SataDriveSerialNumber(void* drive, char** text);
EFI_STATUS EFIAPI SataDriveSize(void* drive, char** text);
EFI_STATUS EFIAPI SataDriveUdmaMode(void* drive, char** text);
EFI_STATUS EFIAPI SataDriveLinkSpeed(void* drive, char** text);
EFI_STATUS EFIAPI SataDriveSmartStatus(void* drive, char** text);
