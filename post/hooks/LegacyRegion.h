// Copies that software looking in the legacy BIOS region below 1 MiB expects there: the board information and the
// ACPI root pointer before an EFI boot image starts, and the root pointer's copy cleared again before a legacy boot.
#pragma once

#include "core/support/Nvram.h"

namespace Nv {

// When it exists, no root pointer is copied.
inline constexpr NvVariable Exitflag{u"Exitflag", "01FA319E-C36C-4F19-9D9D-D0290DBEE928"_guid};

}  // namespace Nv

EFI_STATUS CopyBoardInfoToLegacyRegion();
EFI_STATUS CopyRsdpToLegacyRegion();
void ClearLegacyRsdpCopy();
// Opens the region 0xE0000-0xFFFFF for reading and writing, or puts the host bridge's settings back.
void SetLegacyRegionAccess(bool open);

// What an earlier load of the driver left: dropped, as it belonged to that load's firmware.
void ForgetLegacyRegionCopies();
