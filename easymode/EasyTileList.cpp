#include "easymode/EasyModePage.h"
#include "easymode/EasyTiles.h"

namespace {

// The order in which the page tries them, which is the order of their codes 1, 2, 3, 6, 0, 7, 5, 10, 11, 12, 14,
// 13, 9, 8, 4.
constexpr EasyTileConstructor Constructors[] = {
    ConstructEasyClockTile,        ConstructEasyHwMonitorTile,    ConstructEasyDramInfoTile,
    ConstructEasyStorageTile,      ConstructEasySystemInfoTile,   ConstructEasyFanTile,
    ConstructEasyBootPriorityTile, ConstructEasyLoadDefaultTile,  ConstructEasySaveExitTile,
    ConstructEasyDiscardTile,      ConstructEasyAdvancedModeTile, ConstructEasyLanguageTile,
    ConstructEasyHelpTile,         ConstructEasyToolsTile,        ConstructEasyCpuOcTile,
};

}  // namespace

std::span<const EasyTileConstructor> EasyTileConstructorList()
{
    return Constructors;
}
