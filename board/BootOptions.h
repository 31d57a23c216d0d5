// The boot options that a board's boot phase keeps in order. This machine's firmware leaves an option for its own
// menu and two hotkeys for it, which lead into a firmware that is not ours to show, and it makes no options for the
// disks that are attached. The board removes the former and adds the latter once, at the end of BootOrder.
#pragma once

#include <vector>

#include "core/support/DevicePath.h"
#include "core/support/Strings.h"

struct LoadOption {
    u32 attributes;
    String description;
    DevicePath path;
};

Result<LoadOption> ParseLoadOption(Bytes data);
std::vector<u8> BuildLoadOption(const LoadOption& option);

// Whether the option starts something that lives in a firmware volume.
bool PointsIntoFirmware(const DevicePath& path);

EFI_STATUS RemoveFirmwareOptions();
EFI_STATUS AddOptionsForDisks();
