// Texts that the platform only knows at run time (the memory slots' labels, the processor's and the board's
// descriptions, the memory profiles), which another driver publishes in a string package of its own. The interface
// is a data record: string ids of that package, and a value for each memory slot.
#pragma once

#include <array>
#include <cstddef>

#include "uefi/Types.h"

struct [[gnu::packed]] DynamicStringProtocol {
    static constexpr Guid Id = "F7EC6294-6794-440D-AEBF-529275784A1A"_guid;

    u16 firstListCount;  // At most one entry is used.
    StringId firstList;
    u16 secondListCount;  // At most eight entries are used.
    std::array<StringId, 8> secondList;
    // The candidates for the second line of the system tile, tried from the last: a text that equals our placeholder
    // counts as empty.
    std::array<StringId, 3> systemLineCandidates;
    std::array<StringId, 2> profileDescriptions;
    std::array<u32, 8> slotValues;  // Non-zero where a module is present.
    HiiHandle package;              // Holds the texts of every id above.
};
static_assert(offsetof(DynamicStringProtocol, secondListCount) == 4 &&
              offsetof(DynamicStringProtocol, secondList) == 6);
static_assert(offsetof(DynamicStringProtocol, systemLineCandidates) == 22);
static_assert(offsetof(DynamicStringProtocol, profileDescriptions) == 28);
static_assert(offsetof(DynamicStringProtocol, slotValues) == 32 && offsetof(DynamicStringProtocol, package) == 64);
