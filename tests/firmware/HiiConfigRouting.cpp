#include "tests/firmware/HiiConfigRouting.h"

#include <cstring>

#include "tests/firmware/Boot.h"
#include "tests/firmware/DevicePaths.h"
#include "uefi/HiiConfigAccess.h"

namespace hosted {

namespace {

HiiConfigRoutingService& Service(const EfiHiiConfigRoutingProtocol* self)
{
    return *reinterpret_cast<const HiiConfigRoutingService::Instance*>(self)->owner;
}

EFI_STATUS EFIAPI ExtractConfig(const EfiHiiConfigRoutingProtocol* self, const char16_t* request,
                                const char16_t** progress, char16_t** results)
{
    return Service(self).ExtractConfig(request, progress, results);
}

EFI_STATUS EFIAPI ExportConfig(const EfiHiiConfigRoutingProtocol* self, char16_t** results)
{
    return Service(self).ExportConfig(results);
}

EFI_STATUS EFIAPI RouteConfig(const EfiHiiConfigRoutingProtocol* self, const char16_t* configuration,
                              const char16_t** progress)
{
    return Service(self).RouteConfig(configuration, progress);
}

EFI_STATUS EFIAPI BlockToConfig(const EfiHiiConfigRoutingProtocol* self, const char16_t* request, const u8* block,
                                usize blockSize, char16_t** config, const char16_t** progress)
{
    return Service(self).BlockToConfig(request, block, blockSize, config, progress);
}

EFI_STATUS EFIAPI ConfigToBlock(const EfiHiiConfigRoutingProtocol* self, const char16_t* response, u8* block,
                                usize* blockSize, const char16_t** progress)
{
    return Service(self).ConfigToBlock(response, block, blockSize, progress);
}

EFI_STATUS EFIAPI GetAltConfig(const EfiHiiConfigRoutingProtocol* self, const char16_t* response, const Guid* guid,
                               const char16_t* name, const EfiDevicePath* path, const char16_t* altCfgId,
                               char16_t** altResponse)
{
    return Service(self).GetAltConfig(response, guid, name, path, altCfgId, altResponse);
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if ((c | 0x20) >= u'a' && (c | 0x20) <= u'f')
        return (c | 0x20) - u'a' + 10;
    return -1;
}

std::optional<u64> NumberOf(std::u16string_view hex)
{
    if (hex.empty() || hex.size() > 16)
        return std::nullopt;
    u64 value = 0;
    for (const char16_t c : hex) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<u64>(digit);
    }
    return value;
}

// The configurations of a string, each from its "GUID=" to the next, with where each begins.
std::vector<std::pair<usize, std::u16string_view>> SplitConfigs(std::u16string_view text)
{
    std::vector<std::pair<usize, std::u16string_view>> configs;
    usize start = 0;
    for (;;) {
        const usize next = text.find(u"&GUID=", start);
        configs.emplace_back(start, text.substr(start, next == std::u16string_view::npos ? text.npos : next - start));
        if (next == std::u16string_view::npos)
            return configs;
        start = next + 1;
    }
}

// The header of a configuration: everything up to the end of its PATH's value.
std::u16string_view HeaderOf(std::u16string_view config)
{
    const usize path = config.find(u"&PATH=");
    if (!config.starts_with(u"GUID=") || config.find(u"&NAME=") == config.npos || path == config.npos)
        return {};
    const usize end = config.find(u'&', path + 1);
    return config.substr(0, end == config.npos ? config.size() : end);
}

std::u16string_view FieldOf(std::u16string_view header, std::u16string_view key)
{
    const usize at = header.find(key);
    if (at == header.npos)
        return {};
    const usize start = at + key.size();
    const usize end = header.find(u'&', start);
    return header.substr(start, end == header.npos ? header.npos : end - start);
}

// The elements of a block configuration: an OFFSET, a WIDTH and, in a response, a VALUE.
struct Element {
    usize at;  // Where its "OFFSET" begins, for the progress of an error.
    std::u16string_view offsetText;
    std::u16string_view widthText;
    u64 offset;
    u64 width;
    std::optional<std::u16string_view> value;
};

std::optional<std::vector<Element>> ElementsOf(std::u16string_view body, usize base, bool withValues, usize& failedAt)
{
    std::vector<Element> elements;
    usize at = 0;
    while (at < body.size()) {
        failedAt = base + at;
        if (body.substr(at).starts_with(u"&ALTCFG=") || body.substr(at).starts_with(u"&GUID="))
            break;
        if (!body.substr(at).starts_with(u"&OFFSET="))
            return std::nullopt;
        Element element{base + at + 1, {}, {}, 0, 0, std::nullopt};
        at += 8;
        usize end = body.find(u'&', at);
        element.offsetText = body.substr(at, end == body.npos ? body.npos : end - at);
        if (end == body.npos || !body.substr(end).starts_with(u"&WIDTH="))
            return std::nullopt;
        at = end + 7;
        end = body.find(u'&', at);
        element.widthText = body.substr(at, end == body.npos ? body.npos : end - at);
        at = end == body.npos ? body.size() : end;
        const auto offset = NumberOf(element.offsetText);
        const auto width = NumberOf(element.widthText);
        if (!offset || !width || *width == 0)
            return std::nullopt;
        element.offset = *offset;
        element.width = *width;
        if (withValues) {
            if (!body.substr(at).starts_with(u"&VALUE="))
                return std::nullopt;
            at += 7;
            end = body.find(u'&', at);
            element.value = body.substr(at, end == body.npos ? body.npos : end - at);
            at = end == body.npos ? body.size() : end;
        }
        elements.push_back(element);
    }
    failedAt = base + at;
    return elements;
}

}  // namespace

std::u16string HexOfBytes(const void* bytes, usize size)
{
    constexpr char16_t digits[] = u"0123456789abcdef";
    std::u16string hex;
    for (usize i = 0; i < size; ++i) {
        const u8 byte = static_cast<const u8*>(bytes)[i];
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

std::optional<std::vector<u8>> BytesOfHex(std::u16string_view hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::vector<u8> bytes;
    for (usize i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<u8>(high << 4 | low));
    }
    return bytes;
}

std::u16string ConfigHeader(const Guid& guid, std::u16string_view name, const EfiDevicePath* path)
{
    std::u16string header = u"GUID=" + HexOfBytes(&guid, sizeof(guid)) + u"&NAME=";
    for (const char16_t c : name) {
        const u8 big[2] = {static_cast<u8>(c >> 8), static_cast<u8>(c)};
        header += HexOfBytes(big, 2);
    }
    header += u"&PATH=";
    if (path)
        header += HexOfBytes(path, PathSizeWithoutEnd(path) + sizeof(EfiDevicePath));
    return header;
}

HiiConfigRoutingService::HiiConfigRoutingService(Boot& boot) : boot_(boot)
{
    instance_ = {{hosted::ExtractConfig, hosted::ExportConfig, hosted::RouteConfig, hosted::BlockToConfig,
                  hosted::ConfigToBlock, hosted::GetAltConfig},
                 this};
}

char16_t* HiiConfigRoutingService::PoolString(std::u16string_view text) const
{
    auto* copy = static_cast<char16_t*>(boot_.pool.Allocate((text.size() + 1) * sizeof(char16_t)));
    if (copy) {
        std::ranges::copy(text, copy);
        copy[text.size()] = 0;
    }
    return copy;
}

EfiHandle HiiConfigRoutingService::DriverFor(std::u16string_view header) const
{
    const auto path = BytesOfHex(FieldOf(header, u"&PATH="));
    if (!path || path->empty())
        return nullptr;
    // The driver that published forms for the device, else the one whose handle has the device's path.
    for (const HiiHandle handle : boot_.hii.Handles()) {
        auto* list = boot_.hii.Find(handle, "ExtractConfig");
        for (const auto& package : list->packages) {
            if (package.type == HiiPackageType::DevicePath &&
                package.bytes.size() == sizeof(EfiHiiPackageHeader) + path->size() &&
                std::memcmp(package.bytes.data() + sizeof(EfiHiiPackageHeader), path->data(), path->size()) == 0 &&
                boot_.protocols.Find(list->driverHandle, EfiHiiConfigAccessProtocol::Id))
                return list->driverHandle;
        }
    }
    for (const EfiHandle handle : boot_.protocols.HandlesWith(EfiHiiConfigAccessProtocol::Id)) {
        const auto* own = static_cast<const EfiDevicePath*>(boot_.protocols.Find(handle, EfiDevicePath::Id));
        if (own && PathSizeWithoutEnd(own) + sizeof(EfiDevicePath) == path->size() &&
            std::memcmp(own, path->data(), path->size()) == 0)
            return handle;
    }
    return nullptr;
}

EFI_STATUS HiiConfigRoutingService::ExtractConfig(const char16_t* request, const char16_t** progress,
                                                  char16_t** results)
{
    if (!request || !progress || !results)
        return EFI_INVALID_PARAMETER;
    *progress = request;
    *results = nullptr;
    const std::u16string_view text(request);
    std::u16string all;
    for (const auto& [at, config] : SplitConfigs(text)) {
        *progress = request + at;
        const auto header = HeaderOf(config);
        if (header.empty())
            return EFI_INVALID_PARAMETER;
        const EfiHandle driver = DriverFor(header);
        if (!driver)
            return EFI_NOT_FOUND;
        const auto* access =
            static_cast<EfiHiiConfigAccessProtocol*>(boot_.protocols.Find(driver, EfiHiiConfigAccessProtocol::Id));
        const std::u16string one(config);
        const char16_t* driverProgress = nullptr;
        char16_t* answer = nullptr;
        const EFI_STATUS status = access->ExtractConfig(access, one.c_str(), &driverProgress, &answer);
        if (Failed(status)) {
            // The driver's progress is in its copy; it stands at the same place of the request.
            if (driverProgress >= one.c_str() && driverProgress <= one.c_str() + one.size())
                *progress = request + at + static_cast<usize>(driverProgress - one.c_str());
            return status;
        }
        if (answer) {
            all += (all.empty() ? u"" : u"&") + std::u16string(answer);
            boot_.pool.FreePool(answer);
        }
    }
    *progress = request + text.size();
    *results = PoolString(all);
    return *results ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS HiiConfigRoutingService::ExportConfig(char16_t** results)
{
    if (!results)
        return EFI_INVALID_PARAMETER;
    *results = nullptr;
    std::u16string all;
    // Every buffer storage that forms declare, asked of the driver that owns it.
    for (const HiiHandle handle : boot_.hii.Handles()) {
        auto* list = boot_.hii.Find(handle, "ExportConfig");
        const EfiDevicePath* path = nullptr;
        for (const auto& package : list->packages) {
            if (package.type == HiiPackageType::DevicePath)
                path = reinterpret_cast<const EfiDevicePath*>(package.bytes.data() + sizeof(EfiHiiPackageHeader));
        }
        const auto* access = static_cast<EfiHiiConfigAccessProtocol*>(
            boot_.protocols.Find(list->driverHandle, EfiHiiConfigAccessProtocol::Id));
        if (!path || !access)
            continue;
        for (const auto& package : list->packages) {
            if (package.type != HiiPackageType::Forms)
                continue;
            const std::span ifr(package.bytes);
            for (usize at = sizeof(EfiHiiPackageHeader); at + 2 <= ifr.size();) {
                const u8 opcode = ifr[at];
                const usize length = ifr[at + 1] & 0x7F;
                if (length < 2 || at + length > ifr.size())
                    break;
                constexpr u8 VarStore = 0x24;
                constexpr u8 VarStoreEfi = 0x26;
                const usize nameAt = opcode == VarStore ? 22 : opcode == VarStoreEfi ? 26 : 0;
                if (nameAt != 0 && length > nameAt) {
                    Guid guid;
                    std::memcpy(&guid, &ifr[at + 2], sizeof(guid));
                    std::u16string name;
                    for (usize c = at + nameAt; c < at + length && ifr[c] != 0; ++c)
                        name += static_cast<char16_t>(ifr[c]);
                    const std::u16string request = ConfigHeader(guid, name, path);
                    const char16_t* progress = nullptr;
                    char16_t* answer = nullptr;
                    if (Succeeded(access->ExtractConfig(access, request.c_str(), &progress, &answer)) && answer) {
                        all += (all.empty() ? u"" : u"&") + std::u16string(answer);
                        boot_.pool.FreePool(answer);
                    }
                }
                at += length;
            }
        }
    }
    if (all.empty())
        return EFI_NOT_FOUND;
    *results = PoolString(all);
    return *results ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS HiiConfigRoutingService::RouteConfig(const char16_t* configuration, const char16_t** progress)
{
    if (!configuration || !progress)
        return EFI_INVALID_PARAMETER;
    *progress = configuration;
    const std::u16string_view text(configuration);
    for (const auto& [at, config] : SplitConfigs(text)) {
        *progress = configuration + at;
        const auto header = HeaderOf(config);
        if (header.empty())
            return EFI_INVALID_PARAMETER;
        const EfiHandle driver = DriverFor(header);
        if (!driver)
            return EFI_NOT_FOUND;
        const auto* access =
            static_cast<EfiHiiConfigAccessProtocol*>(boot_.protocols.Find(driver, EfiHiiConfigAccessProtocol::Id));
        const std::u16string one(config);
        const char16_t* driverProgress = nullptr;
        const EFI_STATUS status = access->RouteConfig(access, one.c_str(), &driverProgress);
        if (Failed(status)) {
            if (driverProgress >= one.c_str() && driverProgress <= one.c_str() + one.size())
                *progress = configuration + at + static_cast<usize>(driverProgress - one.c_str());
            return status;
        }
    }
    *progress = configuration + text.size();
    return EFI_SUCCESS;
}

EFI_STATUS HiiConfigRoutingService::BlockToConfig(const char16_t* request, const u8* block, usize blockSize,
                                                  char16_t** config, const char16_t** progress)
{
    if (!request || !progress || !config || !block)
        return EFI_INVALID_PARAMETER;
    *progress = request;
    *config = nullptr;
    const std::u16string_view text(request);
    const auto header = HeaderOf(text);
    if (header.empty())
        return EFI_INVALID_PARAMETER;
    usize failedAt = 0;
    const auto elements = ElementsOf(text.substr(header.size()), header.size(), false, failedAt);
    if (!elements) {
        *progress = request + failedAt;
        return EFI_INVALID_PARAMETER;
    }
    std::u16string out(header);
    for (const Element& element : *elements) {
        if (element.offset + element.width > blockSize) {
            *progress = request + element.at;
            return EFI_DEVICE_ERROR;
        }
        out += u"&OFFSET=" + std::u16string(element.offsetText) + u"&WIDTH=" + std::u16string(element.widthText) +
               u"&VALUE=";
        // A value is a number: its bytes, the last first.
        for (usize i = element.width; i-- > 0;)
            out += HexOfBytes(block + element.offset + i, 1);
    }
    *progress = request + text.size();
    *config = PoolString(out);
    return *config ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS HiiConfigRoutingService::ConfigToBlock(const char16_t* response, u8* block, usize* blockSize,
                                                  const char16_t** progress)
{
    if (!response || !progress || !blockSize || !block)
        return EFI_INVALID_PARAMETER;
    *progress = response;
    const std::u16string_view text(response);
    const auto header = HeaderOf(text);
    // The header may be left out.
    const usize bodyAt = header.size();
    usize failedAt = 0;
    const auto elements = ElementsOf(text.substr(bodyAt), bodyAt, true, failedAt);
    if (!elements) {
        *progress = response + std::min(failedAt, text.size());
        return EFI_INVALID_PARAMETER;
    }
    usize needed = 0;
    for (const Element& element : *elements) {
        const std::u16string_view value = *element.value;
        if (value.empty() || value.size() > element.width * 2) {
            *progress = response + std::min(element.at, text.size());
            return EFI_INVALID_PARAMETER;
        }
        std::u16string padded(value);
        if (padded.size() % 2)
            padded.insert(0, u"0");
        const auto bytes = BytesOfHex(padded);
        if (!bytes) {
            *progress = response + std::min(element.at, text.size());
            return EFI_INVALID_PARAMETER;
        }
        needed = std::max<usize>(needed, element.offset + element.width);
        if (element.offset + element.width > *blockSize)
            continue;
        // The value's last byte is the block's first; digits left out are zeros.
        for (usize i = 0; i < element.width; ++i)
            block[element.offset + i] = i < bytes->size() ? (*bytes)[bytes->size() - 1 - i] : 0;
    }
    *progress = response + std::min(failedAt, text.size());
    if (needed > *blockSize) {
        *blockSize = needed;
        return EFI_BUFFER_TOO_SMALL;
    }
    return EFI_SUCCESS;
}

EFI_STATUS HiiConfigRoutingService::GetAltConfig(const char16_t* response, const Guid* guid, const char16_t* name,
                                                 const EfiDevicePath* path, const char16_t* altCfgId,
                                                 char16_t** altResponse)
{
    if (!response || !altResponse)
        return EFI_INVALID_PARAMETER;
    *altResponse = nullptr;
    const std::u16string wanted = ConfigHeader(guid ? *guid : Guid{}, name ? name : u"", path);
    const auto matches = [&](std::u16string_view header) {
        const auto same = [&](std::u16string_view key) {
            const auto a = FieldOf(header, key);
            const auto b = FieldOf(wanted, key);
            return a.size() == b.size() &&
                   std::ranges::equal(a, b, [](char16_t x, char16_t y) { return (x | 0x20) == (y | 0x20); });
        };
        return (!guid || same(u"GUID=")) && (!name || same(u"&NAME=")) && (!path || same(u"&PATH="));
    };
    const std::u16string_view text(response);
    const auto configs = SplitConfigs(text);
    for (usize i = 0; i < configs.size(); ++i) {
        const auto header = HeaderOf(configs[i].second);
        if (header.empty() || !matches(header) || configs[i].second.find(u"&ALTCFG=") != std::u16string_view::npos)
            continue;
        if (!altCfgId) {
            *altResponse = PoolString(configs[i].second);
            return *altResponse ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
        }
        // The alternatives follow the current configuration, each under its own header with ALTCFG.
        const std::u16string altKey = u"&ALTCFG=" + std::u16string(altCfgId);
        for (usize j = i + 1; j < configs.size(); ++j) {
            const std::u16string_view alternative = configs[j].second;
            const auto altHeader = HeaderOf(alternative);
            if (altHeader.empty() || !matches(altHeader))
                break;
            const auto rest = alternative.substr(altHeader.size());
            if (!rest.starts_with(altKey))
                continue;
            const usize after = altHeader.size() + altKey.size();
            *altResponse = PoolString(std::u16string(header) + std::u16string(alternative.substr(after)));
            return *altResponse ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
        }
        return EFI_NOT_FOUND;
    }
    return EFI_NOT_FOUND;
}

}  // namespace hosted
