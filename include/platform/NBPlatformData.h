// "NBPlatformData": what the chipset's memory driver found, kept for the setup forms. The easy mode reads whether
// the modules describe extended profiles, and the board's flag that decides how one profile speed maps.
#pragma once

#include <array>
#include <cstddef>

#include "uefi/Types.h"

struct [[gnu::packed]] NBPlatformDataRecord {
    std::array<u8, 9> reserved1;
    u8 xmpProfile1;  // Non-zero: the modules have this profile.
    u8 xmpProfile2;
    std::array<u8, 8> reserved2;
    u16 boardFlag;
    u8 reserved3;
};
static_assert(sizeof(NBPlatformDataRecord) == 22);
static_assert(offsetof(NBPlatformDataRecord, xmpProfile1) == 9 && offsetof(NBPlatformDataRecord, boardFlag) == 19);
