// The HII Config Routing protocol: configuration strings to and from the drivers that own the storage.
#pragma once

#include "uefi/DevicePath.h"
#include "uefi/Status.h"

// Configuration strings are "GUID=...&NAME=...&PATH=..." headers followed by "&OFFSET=...&WIDTH=...&VALUE=..."
// elements. On failure `progress` points at the first character that could not be handled.
struct EfiHiiConfigRoutingProtocol {
    static constexpr Guid Id = "587E72D7-CC50-4F79-8209-CA291FC1A10F"_guid;

    EFI_STATUS(EFIAPI* ExtractConfig)(const EfiHiiConfigRoutingProtocol* self, const char16_t* request,
                                      const char16_t** progress, char16_t** results);
    EFI_STATUS(EFIAPI* ExportConfig)(const EfiHiiConfigRoutingProtocol* self, char16_t** results);
    EFI_STATUS(EFIAPI* RouteConfig)(const EfiHiiConfigRoutingProtocol* self, const char16_t* configuration,
                                    const char16_t** progress);
    EFI_STATUS(EFIAPI* BlockToConfig)(const EfiHiiConfigRoutingProtocol* self, const char16_t* configRequest,
                                      const u8* block, usize blockSize, char16_t** config, const char16_t** progress);
    EFI_STATUS(EFIAPI* ConfigToBlock)(const EfiHiiConfigRoutingProtocol* self, const char16_t* configResponse,
                                      u8* block, usize* blockSize, const char16_t** progress);
    EFI_STATUS(EFIAPI* GetAltConfig)(const EfiHiiConfigRoutingProtocol* self, const char16_t* configResponse,
                                     const Guid* guid, const char16_t* name, const EfiDevicePath* devicePath,
                                     const char16_t* altCfgId, char16_t** altCfgResponse);
};
static_assert(sizeof(EfiHiiConfigRoutingProtocol) == 48);
