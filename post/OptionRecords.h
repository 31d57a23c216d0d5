// The bytes of the boot manager's variables as records: load options and key options. The operating system can write
// all of them, so every field is read through the bounded reader.
#pragma once

#include <vector>

#include "core/variables/LoadOptions.h"

// A Boot#### or Driver#### value. A field that would lie beyond the value's end is left empty, so that an option cut
// short still has its number and attributes; a value shorter than its head is no option.
Result<LoadOptionRecord> ReadLoadOptionRecord(u16 number, Bytes value);

// The key that a Key#### binds to a boot option.
struct KeyOption {
    u32 keyData;
    u32 bootOptionCrc;
    u16 bootOption;
    // In the key option's own order; at most three.
    struct Key {
        u16 scanCode;
        u16 character;
    };
    std::vector<Key> keys;

    u32 KeyCount() const { return keyData >> 30; }
};

// Fails when the value holds fewer keys than its key count says, or bytes behind them.
Result<KeyOption> ReadKeyOption(Bytes value);

// "Boot0012" gives 0x12, "driver00aF" 0xAF; any other name gives nothing. Case does not matter.
std::optional<u16> OptionNumberOf(std::u16string_view name, std::u16string_view prefix);
