// What the board's super-I/O driver tells of its devices: one status word in a volatile variable.
#pragma once

#include "uefi/Status.h"

// The serial port is enabled, and the PS/2 keyboard and mouse of the machine are connected.
EFI_STATUS PublishSuperIoStatus();
