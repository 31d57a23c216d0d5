// What the board read from its memory modules' SPD: the interface is the data block itself.
#pragma once

#include <array>
#include <cstddef>

#include "uefi/Types.h"

struct [[gnu::packed]] SpdDataProtocol {
    static constexpr Guid Id = "D4D2F201-50E8-4D45-8E05-FD49A82A1569"_guid;

    u8 reserved1[184];
    std::array<u16, 4> moduleSizes;  // In MiB, 0 for an empty slot.
    u8 reserved2[108];
    std::array<u8, 2> capabilities;  // Two flags of the modules' extended profiles.
};
static_assert(offsetof(SpdDataProtocol, moduleSizes) == 184 && offsetof(SpdDataProtocol, capabilities) == 300);
