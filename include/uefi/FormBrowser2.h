// The Form Browser2 protocol: shows forms, and gives a driver's callback the browser's copy of its storage.
#pragma once

#include "uefi/HiiConfigAccess.h"

// The part of the screen that the browser may use; all zero means the whole screen.
struct EfiScreenDescriptor {
    usize leftColumn;
    usize rightColumn;
    usize topRow;
    usize bottomRow;
};
static_assert(sizeof(EfiScreenDescriptor) == 32);

struct EfiFormBrowser2Protocol {
    static constexpr Guid Id = "B9D4C360-BCFB-4F9B-9298-53C136982258"_guid;

    EFI_STATUS(EFIAPI* SendForm)(const EfiFormBrowser2Protocol* self, HiiHandle* handles, usize handleCount,
                                 const Guid* formSetGuid, FormId formId, const EfiScreenDescriptor* screenDimensions,
                                 BrowserActionRequest* actionRequest);
    // Reads (`retrieveData`) or writes the browser's copy of a storage as a configuration string; `resultsDataSize`
    // is in bytes.
    EFI_STATUS(EFIAPI* BrowserCallback)(const EfiFormBrowser2Protocol* self, usize* resultsDataSize,
                                        char16_t* resultsData, bool retrieveData, const Guid* variableGuid,
                                        const char16_t* variableName);
};
static_assert(sizeof(EfiFormBrowser2Protocol) == 16);
