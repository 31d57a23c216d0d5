// The warnings that stop the POST flow at its start until the user reacts: a lost CMOS date or loaded defaults, a boot
// that failed several times before (with a ten-second countdown), and an opened case. DEL or F2 asks for setup.
#pragma once

#include "uefi/Status.h"

namespace cmos_token {

inline constexpr u16 DefaultsLoadedCompanion = 0x8258;  // Cleared with the two flags.
inline constexpr u16 FirstPlatformRecord = 0x8328;      // Eight tokens, 8 apart, read after the warnings.

}  // namespace cmos_token

EFI_STATUS ShowPostWarnings();
EFI_STATUS ShowFailedBootWarning();
void MarkSetupRequestFromFlags();
EFI_STATUS ShowCaseOpenWarning();

// Whether an ATA disk of exactly 32 MiB is attached: such a system never shows the CMOS warnings.
bool HasAtaDisk32MiB();
