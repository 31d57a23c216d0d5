// The firmware volumes that the board carries. The one that it hands to the firmware's dispatcher: the driver, its
// setup data, fonts and theme. The firmware image carries it; hosted, the hosted firmware reads it from the build.
#pragma once

#include "core/support/Bytes.h"

Bytes EmbeddedSetupVolume();
// The board's own volume: its logo and sign-on record.
Bytes EmbeddedBoardVolume();
