// The firmware volume that the board hands to the firmware's dispatcher: the driver, its setup data, fonts and theme.
// The firmware image carries it; hosted, the hosted firmware reads it from the build.
#pragma once

#include "core/support/Bytes.h"

Bytes EmbeddedSetupVolume();
