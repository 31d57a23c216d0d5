// Booting the compatibility module's BBS devices: their boot priorities in its BBS table, taken from the legacy
// options' device groups in the cached LegacyDevOrder, and the boot itself.
#pragma once

#include <span>

#include "core/support/DevicePath.h"
#include "core/variables/LoadOptions.h"

// The locate status when the machine has no Legacy BIOS.
EFI_STATUS LegacyBootDevice(const DevicePath& bbsPath);

// Before a boot by number: the option's group first, then the groups of the legacy options of `order`.
void SetBbsBootPriorities(const LoadOptionRecord& option, std::span<const u16> order);

// Before a boot-menu launch: the chosen device first (expanded), or the option's group in its order. EFI_UNSUPPORTED
// when no device got a priority.
EFI_STATUS PrioritizeLegacyDevice(const LoadOptionRecord& option, u16 deviceIndex, bool expanded);
