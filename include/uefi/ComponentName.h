// The Component Name protocol: a driver's and its controllers' names, in ISO 639-2 languages.
#pragma once

#include "uefi/Status.h"

struct EfiComponentNameProtocol {
    static constexpr Guid Id = "107A772C-D5E1-11D4-9A46-0090273FC14D"_guid;

    EFI_STATUS(EFIAPI* GetDriverName)(EfiComponentNameProtocol* self, const char* language,
                                      const char16_t** driverName);
    EFI_STATUS(EFIAPI* GetControllerName)(EfiComponentNameProtocol* self, EfiHandle controller, EfiHandle child,
                                          const char* language, const char16_t** controllerName);
    // Three-letter codes, one after the other: "engfra".
    const char* supportedLanguages;
};
static_assert(sizeof(EfiComponentNameProtocol) == 24);
