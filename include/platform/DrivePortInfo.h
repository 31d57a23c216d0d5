// The board's drive ports and slots as the platform describes them: pairs of port records, and a label for each pair.
#pragma once

#include <array>

#include "uefi/Status.h"

struct [[gnu::packed]] DrivePortRecord {
    u8 slotId;  // 0: a device on the root bus; 0xFF: not present.
    u8 pciDevice;
    u8 pciFunction;
    u8 channel;   // Used in the second record of a pair.
    u8 portCode;  // Used in the first record: channel x 16 + device of an IDE-style port.
};
static_assert(sizeof(DrivePortRecord) == 5);

struct [[gnu::packed]] DrivePortLabel {
    u8 labelId;  // 0xFF: the pair has no label.
    u8 reserved[3];
    u16 descriptionId;  // In the service's package of descriptions: what is attached, after a " : "; 0 for none.
    u8 reserved2[10];
    std::array<char, 32> label;  // NUL-terminated ASCII.
};
static_assert(sizeof(DrivePortLabel) == 48);

struct DrivePortInfoProtocol {
    static constexpr Guid Id = "B0F20C92-A385-45BA-BAED-CD1EC436146F"_guid;

    HiiHandle descriptions;  // The package of the ports' descriptions; null for none.
    u8 recordCount;          // Pair k is records 2k and 2k + 1.
    DrivePortRecord* records;
    DrivePortLabel* labels;  // One per pair.
};
static_assert(sizeof(DrivePortInfoProtocol) == 32);
