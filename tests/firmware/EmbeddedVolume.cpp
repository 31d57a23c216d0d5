// Hosted, the board's volume is the one that the build made: the file whose path the build passes in.
#include "board/EmbeddedVolume.h"

#include <fstream>
#include <iterator>
#include <vector>

#if !defined(TORVEX_SETUP_VOLUME_PATH) || !defined(TORVEX_BOARD_VOLUME_PATH)
#error "The build passes the paths of setup.fv and board.fv as TORVEX_SETUP_VOLUME_PATH and TORVEX_BOARD_VOLUME_PATH"
#endif

namespace {

// Read once, and kept for the whole run, as the image would carry it.
const std::vector<u8>* ReadVolume(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return new std::vector<u8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

Bytes EmbeddedSetupVolume()
{
    static const auto* const volume = ReadVolume(TORVEX_SETUP_VOLUME_PATH);
    return *volume;
}

Bytes EmbeddedBoardVolume()
{
    static const auto* const volume = ReadVolume(TORVEX_BOARD_VOLUME_PATH);
    return *volume;
}
