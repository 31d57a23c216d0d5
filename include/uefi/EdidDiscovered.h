// The EDID Discovered protocol: the display timing block as the display reported it.
#pragma once

#include "uefi/Types.h"

struct EfiEdidDiscoveredProtocol {
    static constexpr Guid Id = "1C0C34F6-D380-41FA-A049-8AD06C1A66AA"_guid;

    u32 sizeOfEdid;
    u8* edid;
};
static_assert(sizeof(EfiEdidDiscoveredProtocol) == 16);
