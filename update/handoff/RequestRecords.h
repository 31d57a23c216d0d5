// The records of the update requests that the operating system and the early boot phase leave behind, read within
// their bytes: the flash utility's request, the path of a selected file, and the HOB list that names a recovery image.
#pragma once

#include "Result.h"
#include "core/support/Bytes.h"
#include "core/support/Strings.h"

// The request record of the flash utility: flags, then the image's path from byte 9.
namespace UtilityFlags {
inline constexpr u8 Quiet = 0x01;
inline constexpr u8 BiosRegion = 0x02;
inline constexpr u8 MeRegion = 0x04;
inline constexpr u8 WholeRom = 0x08;
}  // namespace UtilityFlags
inline constexpr usize UtilityRecordPathOffset = 9;

struct UtilityRequest {
    u8 flags;
    u16 engineFlags;  // Bytes 1 and 2, for the engine.
    String path;
};
// EFI_COMPROMISED_DATA for a record without a path.
Result<UtilityRequest> ReadUtilityRequest(Bytes record);
// A path stored as UCS-2: its characters up to the first NUL or the end.
String ReadRequestPath(Bytes value);

inline constexpr Guid RecoveryImageHobGuid = "DAC3CB98-2295-412E-826D-FDEEA320CF31"_guid;
// The image address of the recovery HOB, when the list's boot mode asks for a flash update or a recovery.
Result<u64> FindRecoveryImage(Bytes hobList);
