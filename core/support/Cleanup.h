// The clean-up that every way out of setup runs: after each entry into setup, on the setup loop's failures, and when
// the POST flow leaves for a boot. It is defined where the engine is put together, since it reaches every layer.
#pragma once

#include "uefi/Status.h"

// Frees what one entry into setup built and puts the console back in order; returns `status` unchanged. Whatever of
// that was never built is left alone, so it may run at any time.
EFI_STATUS CleanupEngine(EFI_STATUS status);
