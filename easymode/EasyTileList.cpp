#include "easymode/EasyModePage.h"
#include "easymode/EasyTiles.h"

namespace {

// The order in which the page tries them, which is the order of their codes 1, 2, 3, 6, 0, 7, 5, 10, 11, 12, 14,
// 13, 9, 8, 4.
constexpr EasyTileConstructor Constructors[] = {
    ConstructEasyClockTile, ConstructEasyHwMonitorTile, ConstructEasyDramInfoTile,
    // The storage tile's constructor goes here.
    ConstructEasySystemInfoTile,
    // Then those of the fan tile, the boot priority tile, the load-default, save-and-exit and discard buttons, the
    // advanced-mode switch, the language tile, the help button, the tools tile and the CPU EZ OC tile.
};

}  // namespace

std::span<const EasyTileConstructor> EasyTileConstructorList()
{
    return Constructors;
}
