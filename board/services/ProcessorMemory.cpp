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

struct ProcessorInfo {
    CpuInfoProtocol protocol;
    CpuInfoRecord record;
    std::array<char, 16 * BrandStringLeaves + 1> brand;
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

}  // namespace

EFI_STATUS InstallProcessorAndMemoryInfo()
{
    ReadBrandString();
    processor.protocol.GetInfo = GetInfo;
    processor.record.brandString = processor.brand.data();
    TRY(InstallProtocolOnce(processor.protocol));
    return InstallProtocolOnce(memory);
}
