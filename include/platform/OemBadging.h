// The platform's OEM badging service: images that the board maker wants on the logo screen, each with its place.
#pragma once

#include "uefi/Status.h"

struct OemBadgingProtocol {
    static constexpr Guid Id = "170E13C0-BF1B-4218-871D-2ABDC6F887BC"_guid;

    // Hands out one image per call, from `instance` on, which it advances; fails after the last. The data is pool
    // memory that the caller frees. `attribute` is a placement code of the POST screen.
    EFI_STATUS(EFIAPI* GetImage)(OemBadgingProtocol* self, u32* instance, u32* format, u8** data, usize* size,
                                 u32* attribute, usize* x, usize* y);
};
