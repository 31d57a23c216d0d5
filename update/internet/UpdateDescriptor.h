// The update descriptor: the XML text with which the update-information server answers the question which firmware
// is the latest for this board. Everything in it comes from the network, so each value is taken from inside the reply
// only, and one that does not fit where the flow keeps it is refused rather than cut.
#pragma once

#include <string>
#include <string_view>

#include "Result.h"

// Which of the descriptor's entries a board takes: boards whose default platform language is simplified Chinese take
// the China entries, all others the Normal ones.
enum class UpdateRegion : u8 {
    Normal,
    China,
};

// The longest version text and file path that an update keeps; a longer one is no offer.
inline constexpr usize MaxOfferedVersionLength = 23;
inline constexpr usize MaxOfferedPathLength = 255;

struct FirmwareOffer {
    std::string version;   // "1.20": as the server wrote it, without a leading letter.
    std::string filePath;  // The archive's path on the download server.
};

// 0 when the first `count` characters are equal, letters a-z compared as A-Z; otherwise the number of characters left
// from the first that differs on. Neither text may be shorter than `count`.
u32 CompareAsciiNoCase(std::string_view a, std::string_view b, usize count);

// Where `pattern` stands in `text` from `from` on, compared without regard to case; npos when nowhere.
usize FindAsciiNoCase(std::string_view text, std::string_view pattern, usize from = 0);

// Spaces, plus signs and parentheses as %20, %2b, %28 and %29; every other byte as it is.
std::string UrlEncodeAscii(std::string_view text);

// The version and archive path of the first Bios entry for the region. EFI_UNSUPPORTED when there is none, when its
// file element is missing, or when a value is too long or holds a control character.
Result<FirmwareOffer> ParseUpdateDescriptor(std::string_view reply, UpdateRegion region);

// The text of the reply's first Description element, whichever entry it stands in. EFI_UNSUPPORTED without one.
Result<std::string> ParseUpdateDescription(std::string_view reply);

// Whether the offered version is newer than the running major.minor: EFI_SUCCESS when it is, EFI_UNSUPPORTED when it
// is not, EFI_ABORTED when the version text has no dot.
EFI_STATUS CompareOfferedVersion(std::string_view version, u8 runningMajor, u8 runningMinor);
