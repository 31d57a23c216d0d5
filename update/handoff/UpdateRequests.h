// The update requests that outlive a reset, acted on at the start of every POST flow: a file to flash, a re-flash of
// the management engine's area, a request record of the platform's flash utility, a recovery image from the early
// boot phase, and the scheduled check for a newer firmware on the internet. A request that is carried out ends in a
// reset. Each one is taken off NVRAM before the write or the reset that completes it, so that no request can make
// the board flash and reset over and over.
#pragma once

#include "core/support/Nvram.h"
#include "core/support/Strings.h"

namespace Nv {

inline constexpr Guid UpdateRequestGuid = "BBD1FC96-035D-41E6-A79C-7C5F9DAC5108"_guid;
// 1: flash the file that "SelRomFile" names on this boot; 4: re-flash the management engine's area from it.
inline constexpr NvVariable MeReFlash{u"MeReFlash", UpdateRequestGuid};
inline constexpr NvVariable SelRomFile{u"SelRomFile", UpdateRequestGuid};  // UCS-2, without a terminator.
inline constexpr NvVariable FlashUtilityRequest{u"TvxDFUtility", UpdateRequestGuid};
inline constexpr NvVariable FlashEntireRom{u"FlashEntireROM", UpdateRequestGuid};

}  // namespace Nv

inline constexpr u8 FlashFileRequest = 1;
inline constexpr u8 MeReflashRequest = 4;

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
// EFI_COMPROMISED_DATA for a record too short to hold a path.
Result<UtilityRequest> ReadUtilityRequest(Bytes record);
// The path of "SelRomFile": its characters up to the first NUL or the end.
String ReadRequestPath(Bytes value);

inline constexpr Guid RecoveryImageHobGuid = "DAC3CB98-2295-412E-826D-FDEEA320CF31"_guid;
// The image address of the recovery HOB when the list's boot mode asks for a flash update or a recovery.
Result<u64> FindRecoveryImage(Bytes hobList);

// Stores the request that the next boot re-flashes the management engine's area from the file.
EFI_STATUS StoreMeReflashRequest(const String& path);

// The member of the POST-flow-start hook point: connects the flash engine and acts on each request in turn.
void HandOffUpdateRequests();
void HandleFlashFileRequest();
void HandleMeReflashRequest();
void HandleFlashUtilityRequest();
void HandleRecoveryImageHob();
