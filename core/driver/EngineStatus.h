// The protocol through which other drivers learn what the user asked of this boot at the POST screen.
#pragma once

#include "uefi/Status.h"

// Members of the driver-entry hook point and its undoing.
EFI_STATUS InstallEngineStatusProtocol();
void UninstallEngineStatusProtocol();

// A member of the consoles-ready hook point: whether the companion driver asks for the saved screen to be put back.
bool CheckCompanionState();
