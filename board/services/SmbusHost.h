// The board's SMBus host controller, with the SPD EEPROMs of its two memory modules on it.
#pragma once

#include <array>

#include "uefi/Status.h"

EFI_STATUS InstallSmbusHost();

// The bytes of the module in slot A1 (index 0) and B1 (index 1), for tests to change.
std::array<u8, 512>& BoardSpdBytes(usize module);
