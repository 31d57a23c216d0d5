// Hosted, the board's volume is the one that the build made: the file whose path the build passes in.
#include "board/EmbeddedVolume.h"

#include <fstream>
#include <iterator>
#include <vector>

#ifndef TORVEX_SETUP_VOLUME_PATH
#error "The build passes the path of setup.fv as TORVEX_SETUP_VOLUME_PATH"
#endif

Bytes EmbeddedSetupVolume()
{
    // Read once, and kept for the whole run, as the image would carry it.
    static const auto* const volume = [] {
        std::ifstream file(TORVEX_SETUP_VOLUME_PATH, std::ios::binary);
        return new std::vector<u8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }();
    return *volume;
}
