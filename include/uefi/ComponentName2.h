// The Component Name2 protocol: a driver's and its controllers' names, in RFC 4646 languages.
#pragma once

#include "uefi/Status.h"

struct EfiComponentName2Protocol {
    static constexpr Guid Id = "6A7A5CFF-E8D9-4F70-BADA-75AB3025CE14"_guid;

    EFI_STATUS(EFIAPI* GetDriverName)(EfiComponentName2Protocol* self, const char* language,
                                      const char16_t** driverName);
    EFI_STATUS(EFIAPI* GetControllerName)(EfiComponentName2Protocol* self, EfiHandle controller, EfiHandle child,
                                          const char* language, const char16_t** controllerName);
    // Codes separated by ';': "en-US;fr-FR".
    const char* supportedLanguages;
};
static_assert(sizeof(EfiComponentName2Protocol) == 24);
