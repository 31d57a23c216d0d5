// Another driver's service that boots in our place while it has asked for the hand-off boot flow.
#pragma once

#include "uefi/Status.h"

struct BootLaunchHookProtocol {
    static constexpr Guid Id = "30CB7768-ECDE-445A-BAAC-665445095522"_guid;

    // Its status is the launch's.
    EFI_STATUS(EFIAPI* Launch)();
};
static_assert(sizeof(BootLaunchHookProtocol) == 8);
