// The Service Binding protocol of the UEFI standard: a network driver's children, one a connection.
#pragma once

#include "uefi/Status.h"

struct EfiServiceBindingProtocol {
    EFI_STATUS(EFIAPI* CreateChild)(EfiServiceBindingProtocol* self, EfiHandle* child);
    EFI_STATUS(EFIAPI* DestroyChild)(EfiServiceBindingProtocol* self, EfiHandle child);
};
static_assert(sizeof(EfiServiceBindingProtocol) == 16);
