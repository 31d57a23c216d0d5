// The engine's start-up: what the driver publishes when the dispatcher loads it.
#pragma once

#include "uefi/Status.h"
#include "uefi/Types.h"

// A failure leaves nothing behind: no protocol, event, string package or memory.
EFI_STATUS StartEngine(EfiHandle image);
