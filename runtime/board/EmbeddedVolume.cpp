/*
 * Gives each of the two volumes linked into the image as the bytes from its start label up to its
 * end label.
 */
#include "board/EmbeddedVolume.h"

// Laid down by EmbeddedVolume.s.
extern "C" const u8 embeddedSetupVolumeStart[];
extern "C" const u8 embeddedSetupVolumeEnd[];
// And by BoardVolume.s.
extern "C" const u8 embeddedBoardVolumeStart[];
extern "C" const u8 embeddedBoardVolumeEnd[];

Bytes EmbeddedSetupVolume()
{
    return {embeddedSetupVolumeStart, embeddedSetupVolumeEnd};
}

Bytes EmbeddedBoardVolume()
{
    return {embeddedBoardVolumeStart, embeddedBoardVolumeEnd};
}
