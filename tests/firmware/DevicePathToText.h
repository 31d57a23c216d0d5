// The Device Path To Text protocol: device paths in the standard's text form, "PciRoot(0x0)/Pci(0x1F,0x2)/...".
#pragma once

#include <string>

#include "uefi/DevicePathToText.h"

namespace hosted {

class PoolMemory;

std::u16string NodeText(const EfiDevicePath* node, bool displayOnly);
std::u16string PathText(const EfiDevicePath* path, bool displayOnly);

class DevicePathToTextService {
public:
    explicit DevicePathToTextService(PoolMemory& pool);
    EfiDevicePathToTextProtocol* Protocol() { return &protocol_; }

private:
    static char16_t* EFIAPI NodeToText(const EfiDevicePath* node, bool displayOnly, bool allowShortcuts);
    static char16_t* EFIAPI PathToText(const EfiDevicePath* path, bool displayOnly, bool allowShortcuts);

    EfiDevicePathToTextProtocol protocol_;
};

}  // namespace hosted
