// The tabs along the top of the advanced setup screen when the entry into setup names them: pages by form set, form
// and package list, in the order that the tab bar shows them. While the list is empty the tab bar shows every
// top-level page. The entry into setup fills it (core/setup); the tab bar reads it.
#pragma once

#include <span>

#include "uefi/Types.h"

// One page that a table names: its form set, its form, and its package list (null for any).
struct PageTableRow {
    Guid formSet;
    u16 formId;
    HiiHandle package;
};

// The tabs along the top of the setup screen, in their order; filled at the first entry into setup and kept.
std::span<const PageTableRow> TopTabList();
