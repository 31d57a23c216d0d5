// The board's list of the questions that a user may mark as favourites: each row gives the questions whose prompt
// or title is that string of their package a slot, whose mark setup keeps. Another driver installs it, possibly after
// setup's driver has started.
#pragma once

#include "uefi/Types.h"

struct [[gnu::packed]] FavoriteSlotRow {
    u16 stringId;  // 0 matches nothing.
    u16 slot;
};
static_assert(sizeof(FavoriteSlotRow) == 4);

struct FavoriteSlotTableProtocol {
    static constexpr Guid Id = "AA3BC80D-6D2D-4607-A2C6-8516256CD1E4"_guid;

    // The rows stay the service's.
    const FavoriteSlotRow* rows;
    u64 rowCount;
};
static_assert(sizeof(FavoriteSlotTableProtocol) == 16);
