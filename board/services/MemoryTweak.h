// The board's memory tweak service: the timing sets of the modules in its four slots, which the DRAM tweaker shows,
// with speed and voltage named in the language that setup shows.
#pragma once

#include "uefi/Status.h"

EFI_STATUS InstallMemoryTweak();
