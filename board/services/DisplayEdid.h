// The display's EDID, published as EDID Active on the graphics output, so that the driver can choose the display's
// preferred resolution. This machine's firmware reads no EDID of its own.
#pragma once

#include "core/support/Pool.h"

// Whether the bytes are an EDID base block whose first detailed timing is the preferred one, and that size.
struct PreferredTiming {
    u32 width;
    u32 height;
};
Result<PreferredTiming> ReadPreferredTiming(Bytes edid);

EFI_STATUS InstallDisplayEdid();
