// The Driver Binding protocol, through which ConnectController starts a driver on a controller.
#pragma once

#include "uefi/DevicePath.h"
#include "uefi/Status.h"

struct EfiDriverBindingProtocol {
    static constexpr Guid Id = "18A031AB-B443-4D1A-A5C0-0C09261E9F71"_guid;

    // `remaining` is the rest of the path of a child to create, or null for all of them.
    EFI_STATUS(EFIAPI* Supported)(EfiDriverBindingProtocol* self, EfiHandle controller, const EfiDevicePath* remaining);
    EFI_STATUS(EFIAPI* Start)(EfiDriverBindingProtocol* self, EfiHandle controller, const EfiDevicePath* remaining);
    EFI_STATUS(EFIAPI* Stop)(EfiDriverBindingProtocol* self, EfiHandle controller, usize childCount,
                             EfiHandle* children);
    // Higher versions are tried first.
    u32 version;
    EfiHandle imageHandle;
    EfiHandle driverBindingHandle;
};
static_assert(sizeof(EfiDriverBindingProtocol) == 48);
