// The board's record of earlier boots: whether they failed, and whether the next POST is to enter setup. A test
// sets its bytes, or removes the service.
#pragma once

#include "platform/PostFlags.h"

PlatformPostFlagsProtocol& BoardPostFlags();
EFI_STATUS InstallPostFlags();
