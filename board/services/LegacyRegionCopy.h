// The platform's copies into the legacy BIOS region: the bytes go into the chipset's region below 1 MiB, from its top
// down, each aligned as asked. A test reads them there, or removes the service.
#pragma once

#include "uefi/Status.h"

EFI_STATUS InstallLegacyRegionCopy();
