// The firmware archive that the download server sends: a ZIP file whose first member, deflated, is the image. Only
// that member's local header is read, and it must lie, with its data, inside what was downloaded.
#pragma once

#include "core/support/Pool.h"

// The largest image that an archive may unpack to: a whole flash chip with room for a capsule's or pack's own data.
inline constexpr u32 MaxUnpackedImageSize = 32u << 20;

// The first member, inflated. EFI_ABORTED when the header or the deflated data is damaged, cut short or out of
// bounds; EFI_OUT_OF_RESOURCES as it comes.
Result<Buffer> UnzipFirstMember(Bytes archive);
