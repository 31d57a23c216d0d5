// The protocols that the driver publishes on its engine handle: the POST services, the form browser and the logo
// table's status.
#pragma once

#include "uefi/Status.h"

// The form browser and the logo table's status follow only when the POST services could be installed, and only that
// installation's status counts.
EFI_STATUS InstallEngineProtocols();
void UninstallEngineProtocols();
