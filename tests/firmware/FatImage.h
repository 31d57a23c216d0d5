// Reading a FAT12, FAT16 or FAT32 image into a disk's tree, long names included: a disk can be given as the image
// that other tools made, such as the one that the emulated machine boots from.
#pragma once

#include <span>

#include "tests/firmware/FileTree.h"

namespace hosted {

// Adds the image's folders and files to the tree, and takes its label. False, with the tree as far as it got, when
// the image is no FAT volume or is damaged.
bool ImportFatImage(std::span<const u8> image, FileTree& tree);

}  // namespace hosted
