// The HII Config Routing protocol: configuration strings, in the standard's syntax, routed to the Config Access
// protocols of the drivers that own the storage, and converted to and from blocks of bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uefi/HiiConfigRouting.h"

namespace hosted {

class Boot;

class HiiConfigRoutingService {
public:
    explicit HiiConfigRoutingService(Boot& boot);
    EfiHiiConfigRoutingProtocol* Protocol() { return &instance_.protocol; }

    EFI_STATUS ExtractConfig(const char16_t* request, const char16_t** progress, char16_t** results);
    EFI_STATUS ExportConfig(char16_t** results);
    EFI_STATUS RouteConfig(const char16_t* configuration, const char16_t** progress);
    EFI_STATUS BlockToConfig(const char16_t* request, const u8* block, usize blockSize, char16_t** config,
                             const char16_t** progress);
    EFI_STATUS ConfigToBlock(const char16_t* response, u8* block, usize* blockSize, const char16_t** progress);
    EFI_STATUS GetAltConfig(const char16_t* response, const Guid* guid, const char16_t* name, const EfiDevicePath* path,
                            const char16_t* altCfgId, char16_t** altResponse);

    struct Instance {
        EfiHiiConfigRoutingProtocol protocol;
        HiiConfigRoutingService* owner;
    };

private:
    // The driver whose storage a configuration's header names, by the PATH in it.
    EfiHandle DriverFor(std::u16string_view header) const;
    char16_t* PoolString(std::u16string_view text) const;

    Boot& boot_;
    Instance instance_;
};

// The pieces of the syntax.
std::u16string HexOfBytes(const void* bytes, usize size);
std::optional<std::vector<u8>> BytesOfHex(std::u16string_view hex);
std::u16string ConfigHeader(const Guid& guid, std::u16string_view name, const EfiDevicePath* path);

}  // namespace hosted
