#include "board/services/ProcessorMemory.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/support/Protocols.h"
#include "platform/CpuInfo.h"
#include "platform/SpdData.h"
#include "runtime/Hardware.h"

namespace {

constexpr u32 BrandStringLeaf = 0x80000002;
constexpr usize BrandStringLeaves = 3;

constexpr u32 CacheLeaf = 4;
constexpr usize MaximumCaches = 8;
// The emulated processor names no frequency of its own; the board's part runs at this one.
constexpr u32 BoardFrequencyMhz = 3600;

struct ProcessorInfo {
    CpuInfoProtocol protocol;
    CpuInfoRecord record;
    std::array<char, 16 * BrandStringLeaves + 1> brand;
    std::array<CpuCacheDescriptor, MaximumCaches + 1> caches;  // Ended by one of type 0.
};

constinit ProcessorInfo processor{};

// The emulated machine has no SPD EEPROMs: the board describes its memory as two modules of 512 MiB, as it is
// started, which run at 2133 MT/s and describe two extended profiles.
constinit SpdDataProtocol memory{.standardSpeed = 2133,
                                 .moduleSizes = {512, 0, 512, 0},
                                 .xmpProfile1Speed = 3300,
                                 .xmpProfile2Speed = 3600,
                                 .capabilities = {1, 1}};

EFI_STATUS EFIAPI GetInfo(CpuInfoProtocol*, usize package, CpuInfoRecord** info)
{
    if (!info)
        return EFI_INVALID_PARAMETER;
    if (package != 0)
        return EFI_NOT_FOUND;
    *info = &processor.record;
    return EFI_SUCCESS;
}

// The processor names itself in three leaves of sixteen characters, padded at the front with blanks.
void ReadBrandString()
{
    processor.brand.fill('\0');
    if (Hardware::Cpuid(0x80000000).eax < BrandStringLeaf + BrandStringLeaves - 1)
        return;
    for (usize leaf = 0; leaf < BrandStringLeaves; ++leaf) {
        const auto registers = Hardware::Cpuid(static_cast<u32>(BrandStringLeaf + leaf));
        const std::array<u32, 4> words{registers.eax, registers.ebx, registers.ecx, registers.edx};
        std::memcpy(processor.brand.data() + 16 * leaf, words.data(), 16);
    }
    processor.brand.back() = '\0';
    const std::string_view text(processor.brand.data());
    const usize first = std::min(text.find_first_not_of(' '), text.size());
    std::memmove(processor.brand.data(), processor.brand.data() + first, text.size() - first + 1);
}

// The caches as the processor's deterministic cache leaf lists them.
// What the board's part has, for a processor that does not list its caches.
constexpr std::array<CpuCacheDescriptor, 4> BoardCaches{{
    {.type = 1, .level = 1, .reserved1 = {}, .sizeKb = 32, .reserved2 = {}},
    {.type = 2, .level = 1, .reserved1 = {}, .sizeKb = 32, .reserved2 = {}},
    {.type = 3, .level = 2, .reserved1 = {}, .sizeKb = 256, .reserved2 = {}},
    {.type = 3, .level = 3, .reserved1 = {}, .sizeKb = 8192, .reserved2 = {}},
}};

void ReadCaches()
{
    processor.caches.fill({});
    std::copy(BoardCaches.begin(), BoardCaches.end(), processor.caches.begin());
    if (Hardware::Cpuid(0).eax < CacheLeaf || (Hardware::Cpuid(CacheLeaf, 0).eax & 0x1F) == 0)
        return;
    processor.caches.fill({});
    usize count = 0;
    for (u32 index = 0; count < MaximumCaches; ++index) {
        const auto leaf = Hardware::Cpuid(CacheLeaf, index);
        const u8 type = leaf.eax & 0x1F;
        if (type == 0)
            break;
        const u32 ways = (leaf.ebx >> 22) + 1;
        const u32 partitions = ((leaf.ebx >> 12) & 0x3FF) + 1;
        const u32 lineSize = (leaf.ebx & 0xFFF) + 1;
        const u32 sets = leaf.ecx + 1;
        processor.caches[count++] = {.type = type,
                                     .level = static_cast<u8>((leaf.eax >> 5) & 0x7),
                                     .reserved1 = {},
                                     .sizeKb = ways * partitions * lineSize * sets / 1024,
                                     .reserved2 = {}};
    }
}

u32 ReadFrequency()
{
    if (Hardware::Cpuid(0).eax >= 0x16)
        if (const u32 base = Hardware::Cpuid(0x16).eax & 0xFFFF; base != 0)
            return base;
    return BoardFrequencyMhz;
}

}  // namespace

EFI_STATUS InstallProcessorAndMemoryInfo()
{
    ReadBrandString();
    ReadCaches();
    processor.protocol.GetInfo = GetInfo;
    processor.record.brandString = processor.brand.data();
    processor.record.frequencyMhz = ReadFrequency();
    processor.record.caches = processor.caches.data();
    TRY(InstallProtocolOnce(processor.protocol));
    return InstallProtocolOnce(memory);
}
