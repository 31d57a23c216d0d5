// The constructors of the easy page's tiles, one for each code; EasyTileConstructorList tries them in its order.
// Each is ConstructTile<its class, its code>, defined beside the tile.
#pragma once

#include "easymode/EasyTile.h"

EFI_STATUS ConstructEasySystemInfoTile(std::unique_ptr<EasyTile>& tile, u16 code);
EFI_STATUS ConstructEasyClockTile(std::unique_ptr<EasyTile>& tile, u16 code);
EFI_STATUS ConstructEasyHwMonitorTile(std::unique_ptr<EasyTile>& tile, u16 code);
EFI_STATUS ConstructEasyDramInfoTile(std::unique_ptr<EasyTile>& tile, u16 code);
EFI_STATUS ConstructEasyStorageTile(std::unique_ptr<EasyTile>& tile, u16 code);
EFI_STATUS ConstructEasyFanTile(std::unique_ptr<EasyTile>& tile, u16 code);
EFI_STATUS ConstructEasyBootPriorityTile(std::unique_ptr<EasyTile>& tile, u16 code);
EFI_STATUS ConstructEasyLoadDefaultTile(std::unique_ptr<EasyTile>& tile, u16 code);
EFI_STATUS ConstructEasySaveExitTile(std::unique_ptr<EasyTile>& tile, u16 code);
EFI_STATUS ConstructEasyDiscardTile(std::unique_ptr<EasyTile>& tile, u16 code);
EFI_STATUS ConstructEasyAdvancedModeTile(std::unique_ptr<EasyTile>& tile, u16 code);
EFI_STATUS ConstructEasyLanguageTile(std::unique_ptr<EasyTile>& tile, u16 code);
EFI_STATUS ConstructEasyHelpTile(std::unique_ptr<EasyTile>& tile, u16 code);
EFI_STATUS ConstructEasyToolsTile(std::unique_ptr<EasyTile>& tile, u16 code);
EFI_STATUS ConstructEasyCpuOcTile(std::unique_ptr<EasyTile>& tile, u16 code);

// The hardware monitor tile's three values as it shows them, read from the chip now.
std::array<String, 3> ReadHwMonitorTexts();

// A line of the storage tile's port list: the port's name and what is attached to it.
struct StoragePortLine {
    String text;
    bool detected = false;
};
// The storage tile's lines as it shows them, from the drive-port service now; each at most `limit` characters with
// its terminator.
std::vector<StoragePortLine> ReadStoragePortLines(usize limit);
