// The modal loop of the board tools: each runs over an action object of its own inside its caller's call, redraws
// only after an action that it handled, keeps the setup header drawn under it while setup runs, and ends when its
// page answers EFI_ABORTED.
#pragma once

#include "ui/ObjectBase.h"

EFI_STATUS RunToolLoop(ObjectBase& page);
