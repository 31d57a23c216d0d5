// The board's run-time texts: the memory slots' labels, two lines about the system and the memory modules'
// extended profiles, in a string package of the service's own, with a value for each slot that holds a module.
#pragma once

#include "uefi/Status.h"

EFI_STATUS InstallDynamicStrings();
