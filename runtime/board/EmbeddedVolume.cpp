#include "board/EmbeddedVolume.h"

// Laid down by EmbeddedVolume.s.
extern "C" const u8 embeddedSetupVolumeStart[];
extern "C" const u8 embeddedSetupVolumeEnd[];

Bytes EmbeddedSetupVolume()
{
    return {embeddedSetupVolumeStart, embeddedSetupVolumeEnd};
}
