// The platform's flags about this and earlier boots, as another driver keeps them: a record read and written in place.
#pragma once

#include "uefi/Status.h"

struct PlatformPostFlagsProtocol {
    static constexpr Guid Id = "40922861-3E7C-428C-927F-170EA1DF1379"_guid;

    u8 reserved0;
    // The three that tell of earlier boots that did not complete.
    u8 failedBoot;
    u8 failedBootRetry;
    u8 bootAttempted;
    u8 failedBootHandled;
    u8 reserved5;
    u8 enterSetup;  // 1: the next POST enters setup. This driver writes it when the user asks so in a warning.
    u8 reserved7;
};
static_assert(sizeof(PlatformPostFlagsProtocol) == 8);
