// What the board read from its memory modules' SPD: the interface is the data block itself.
#pragma once

#include <array>
#include <cstddef>

#include "uefi/Types.h"

struct [[gnu::packed]] SpdDataProtocol {
    static constexpr Guid Id = "D4D2F201-50E8-4D45-8E05-FD49A82A1569"_guid;

    u8 reserved1[180];
    u16 standardSpeed;  // MT/s, as the modules run without an extended profile.
    u8 reserved2[2];
    std::array<u16, 4> moduleSizes;  // In MiB, 0 for an empty slot.
    u8 reserved3[67];
    u32 xmpProfile1Speed;  // MT/s; 0 without the profile.
    u8 reserved4[16];
    u32 xmpProfile2Speed;
    u8 reserved5[17];
    std::array<u8, 2> capabilities;  // Two flags of the modules' extended profiles.
};
static_assert(offsetof(SpdDataProtocol, standardSpeed) == 180 && offsetof(SpdDataProtocol, moduleSizes) == 184);
static_assert(offsetof(SpdDataProtocol, xmpProfile1Speed) == 259 && offsetof(SpdDataProtocol, xmpProfile2Speed) == 279);
static_assert(offsetof(SpdDataProtocol, capabilities) == 300);
