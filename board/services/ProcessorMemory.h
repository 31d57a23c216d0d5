// Publishes what the board knows of its processor and memory modules, which the logo choice and the tiles read.
#pragma once

#include "uefi/Status.h"

EFI_STATUS InstallProcessorAndMemoryInfo();
