// The update requests that outlive a reset, acted on at the start of every POST flow: a file to flash, a re-flash of
// the management engine's area, a request record of the platform's flash utility, a recovery image from the early
// boot phase, and the scheduled check for a newer firmware on the internet. A request that is carried out ends in a
// reset. Each one is taken off NVRAM before the write or the reset that completes it, so that no request can make
// the board flash and reset over and over.
#pragma once

#include "core/support/Nvram.h"
#include "core/support/Strings.h"
#include "update/handoff/RequestRecords.h"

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

// Stores the request that the next boot re-flashes the management engine's area from the file.
EFI_STATUS StoreMeReflashRequest(const String& path);

// The member of the POST-flow-start hook point: connects the flash engine and acts on each request in turn.
void HandOffUpdateRequests();
void HandleFlashFileRequest();
void HandleMeReflashRequest();
void HandleFlashUtilityRequest();
void HandleRecoveryImageHob();
