#include "core/support/Firmware.h"

#include <array>
#include <cstring>

#include "uefi/Hob.h"

namespace {

// Set once by the entry point; everything else reads them.
constinit EfiHandle imageHandle = nullptr;
constinit EfiSystemTable* systemTable = nullptr;

constexpr std::array<u32, 256> Crc32Table = [] {
    std::array<u32, 256> table{};
    for (u32 i = 0; i < 256; ++i) {
        u32 value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = value & 1 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
        table[i] = value;
    }
    return table;
}();

}  // namespace

void AttachToFirmware(EfiHandle image, EfiSystemTable* table)
{
    imageHandle = image;
    systemTable = table;
}

EfiHandle ImageHandle()
{
    return imageHandle;
}

EfiSystemTable& SystemTable()
{
    return *systemTable;
}

EfiBootServices& BootServices()
{
    return *systemTable->bootServices;
}

EfiRuntimeServices& RuntimeServices()
{
    return *systemTable->runtimeServices;
}

void* FindConfigurationTable(const Guid& guid)
{
    const std::span entries(systemTable->configurationTables, systemTable->configurationTableCount);
    for (const EfiConfigurationTable& entry : entries) {
        if (entry.vendor == guid)
            return entry.table;
    }
    return nullptr;
}

Result<Bytes> FindGuidHob(const Guid& name)
{
    const auto* at = static_cast<const u8*>(FindConfigurationTable(HobListGuid));
    if (!at)
        return Error(EFI_NOT_FOUND);
    // The list has no length of its own: it ends at its end marker, and a record too short to step over ends it too.
    for (;;) {
        EfiHobGenericHeader header;
        std::memcpy(&header, at, sizeof(header));
        if (header.hobType == HobType::EndOfHobList || header.hobLength < sizeof(EfiHobGenericHeader))
            return Error(EFI_NOT_FOUND);
        if (header.hobType == HobType::GuidExtension && header.hobLength >= sizeof(EfiHobGuidType)) {
            Guid hobName;
            std::memcpy(&hobName, at + sizeof(EfiHobGenericHeader), sizeof(Guid));
            if (hobName == name)
                return Bytes(at + sizeof(EfiHobGuidType), header.hobLength - sizeof(EfiHobGuidType));
        }
        at += header.hobLength;
    }
}

void RefreshTableCrc(EfiTableHeader& header)
{
    header.crc32 = 0;
    header.crc32 = Crc32({reinterpret_cast<const u8*>(&header), header.headerSize});
}

u32 Crc32(Bytes data)
{
    u32 crc = ~0u;
    for (const u8 byte : data)
        crc = Crc32Table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void ResetSystem(ResetType type)
{
    RuntimeServices().ResetSystem(type, EFI_SUCCESS, 0, nullptr);
    // A reset that returns has failed; nothing may go on as if it had not been asked for.
    for (;;)
        __asm__ volatile("hlt");
}
