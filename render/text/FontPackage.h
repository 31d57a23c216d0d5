// The font package of the firmware volume: TrueType files, each with the range of characters that it serves.
#pragma once

#include <vector>

#include "Result.h"
#include "core/support/Bytes.h"
#include "uefi/Types.h"

// The raw firmware file that holds the package.
inline constexpr Guid FontPackageFile = "ACB93808-5A10-4A79-8446-9E7E5583E17C"_guid;

struct FontRecord {
    Bytes file;  // Inside the package.
    char16_t first;
    char16_t last;  // Inclusive.
};

// Every record, in the package's order; font 0 also serves what no record's range holds. EFI_COMPROMISED_DATA when
// there is no record, or a record or its file reaches past the package.
Result<std::vector<FontRecord>> ReadFontPackage(Bytes package);
