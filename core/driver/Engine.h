// The engine's start-up, and the clean-up that every way out of setup runs.
#pragma once

#include "uefi/Status.h"
#include "uefi/Types.h"

// Everything that the driver publishes at load time. A failure leaves nothing behind: no protocol, event, string
// package or memory.
EFI_STATUS StartEngine(EfiHandle image);

// Frees what one entry into setup built and puts the console back; returns `status` unchanged.
EFI_STATUS CleanupEngine(EFI_STATUS status);
