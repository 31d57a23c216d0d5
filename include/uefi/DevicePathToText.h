// The Device Path To Text protocol: device paths in the standard's text form.
#pragma once

#include "uefi/DevicePath.h"

struct EfiDevicePathToTextProtocol {
    static constexpr Guid Id = "8B843E20-8132-4852-90CC-551A4E4A7F1C"_guid;

    // The text is allocated from the pool; the caller frees it. Null when it cannot be made.
    char16_t*(EFIAPI* ConvertDeviceNodeToText)(const EfiDevicePath* node, bool displayOnly, bool allowShortcuts);
    char16_t*(EFIAPI* ConvertDevicePathToText)(const EfiDevicePath* path, bool displayOnly, bool allowShortcuts);
};
static_assert(sizeof(EfiDevicePathToTextProtocol) == 16);
