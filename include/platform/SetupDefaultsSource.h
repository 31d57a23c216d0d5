// The platform's own defaults for a few settings, which follow loaded defaults into "Setup".
#pragma once

#include <array>

#include "uefi/Status.h"

struct SetupDefaultsSourceProtocol {
    static constexpr Guid Id = "BB6CBEFF-E072-40D2-A6EB-BAB75BDE87E7"_guid;

    std::array<u8, 20> bytes;  // Read by position; bytes 1-5, 8-14 and 19 are defaults.
};
static_assert(sizeof(SetupDefaultsSourceProtocol) == 20);
