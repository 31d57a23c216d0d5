// The board's drive ports and slots, as its platform driver describes them: the M.2 and PCIe slots and the four SATA
// ports of the chipset's AHCI controller (bus 0, device 31, function 2), each pair of records with its label.
#pragma once

#include "platform/DrivePortInfo.h"

DrivePortInfoProtocol& BoardDrivePorts();
EFI_STATUS InstallDrivePortInfo();
