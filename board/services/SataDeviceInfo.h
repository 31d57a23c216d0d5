// The platform's SATA device data, collected on request. A test counts the collections or removes the service.
#pragma once

#include "platform/SataDeviceInfo.h"

struct SataDeviceInfoState {
    u32 collections = 0;
    EFI_STATUS failure = EFI_SUCCESS;
};

SataDeviceInfoState& BoardSataDeviceInfo();
EFI_STATUS InstallSataDeviceInfo();
