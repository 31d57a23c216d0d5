// The values that the user saved as "user defaults": one record, stored as the user-defaults variable, with a tagged
// entry for nearly every setup variable, so that it can be matched again after the variable list has changed.
#pragma once

#include "core/variables/VariableCache.h"

// The head of an entry of the record; the variable's value follows. The record is a u32 count, then the entries.
struct [[gnu::packed]] UserDefaultsEntry {
    u32 variableIndex;  // At the time of saving.
    u16 size;
    Guid guid;
    std::array<char16_t, VariableNameLength> name;
};
static_assert(sizeof(UserDefaultsEntry) == 102);

// Whether the variable's value belongs in the record: not the record itself, the orders and the counts, nor the value
// of a question that names no store.
bool IsKeptInUserDefaults(u32 index);

// Stores the current values; EFI_BAD_BUFFER_SIZE when a value is too large for the record.
EFI_STATUS SaveUserDefaults();
// Puts the stored values into the current copy; they reach storage when the user saves.
void RestoreUserDefaults();
