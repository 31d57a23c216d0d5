// The host of the favourite boot devices: the board lists them on its Boot page, whose slot buttons call the driver
// back through the host's operation to fill or edit a slot. A test reads the rows here, or removes the host.
#pragma once

#include "platform/BootDeviceListHost.h"

BootDeviceListHostProtocol& BoardBootDeviceList();
EFI_STATUS InstallBootDeviceListHost();
// The board's slot button: the driver's operation, once the driver has filled it in.
EFI_STATUS SelectBoardFavoriteSlot(u8 slot);
