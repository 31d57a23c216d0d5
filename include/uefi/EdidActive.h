// The EDID Active protocol: the display timing block in use on a video output.
#pragma once

#include "uefi/Types.h"

struct EfiEdidActiveProtocol {
    static constexpr Guid Id = "BD8C1056-9F36-44EC-92A8-A6337F817986"_guid;

    u32 sizeOfEdid;
    u8* edid;
};
static_assert(sizeof(EfiEdidActiveProtocol) == 16);
