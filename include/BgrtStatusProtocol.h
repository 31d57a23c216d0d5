// Lets another driver say that it has drawn over the logo, so that the operating system is not told it is still shown.
#pragma once

#include "uefi/Status.h"

struct BgrtStatusProtocol {
    static constexpr Guid Id = "73905351-EB4D-4637-A83B-D1BF6C1C48EB"_guid;

    // Succeeds also when no table was ever published.
    EFI_STATUS(EFIAPI* InvalidateBgrt)();
};
static_assert(sizeof(BgrtStatusProtocol) == 8);
