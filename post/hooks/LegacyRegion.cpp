#include "post/hooks/LegacyRegion.h"

#include <cstring>
#include <memory>

#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "platform/BoardInfo.h"
#include "platform/LegacyRegionCopy.h"
#include "post/hooks/HookVariables.h"
#include "runtime/Hardware.h"

namespace {

constexpr Guid Acpi20TableGuid = "8868E871-E4F1-11D3-BC22-0080C73C8881"_guid;
constexpr Guid Acpi10TableGuid = "EB9D2D30-2D88-11D3-9A16-0090273FC14D"_guid;

// An ACPI 1.0 root pointer is 20 bytes; from revision 2 on it carries its own length.
constexpr usize Rsdp10Size = 20;
constexpr usize Rsdp20Size = 36;
constexpr usize RsdpRevisionOffset = 15;
constexpr usize RsdpLengthOffset = 20;

constexpr usize BoardInfoCopySize = 64;
constexpr usize LegacyCopyAlignment = 16;

// The host bridge's PAM registers in the memory-mapped configuration space of bus 0, device 0, function 0.
constexpr u64 Pam0 = 0xE0000080;
constexpr u64 Pam5 = 0xE0000085;
constexpr u64 Pam6 = 0xE0000086;

struct LegacyRegionState {
    LegacyRegionPlacement rsdpCopy{};
    // A register that reads 0xFF is a value like any other: whether anything was saved is its own flag.
    bool pamSaved = false;
    u8 savedPam[3] = {};
};
constinit LegacyRegionState region;

// The bytes of the root pointer that exist: a 1.0 pointer has no length field.
usize RsdpSize(const u8* rsdp)
{
    if (rsdp[RsdpRevisionOffset] < 2)
        return Rsdp10Size;
    u32 length = 0;
    std::memcpy(&length, rsdp + RsdpLengthOffset, sizeof(length));
    return length >= Rsdp20Size ? Rsdp20Size : Rsdp10Size;
}

}  // namespace

EFI_STATUS CopyBoardInfoToLegacyRegion()
{
    auto* copy = TRY(LocateProtocol<LegacyRegionCopyProtocol>());
    const auto* board = TRY(LocateProtocol<BoardInfoProtocol>());
    static_assert(sizeof(BoardInfoProtocol) >= 1 + BoardInfoCopySize);
    return copy->Copy(reinterpret_cast<const u8*>(board) + 1, LegacyCopyAlignment, BoardInfoCopySize, nullptr);
}

EFI_STATUS CopyRsdpToLegacyRegion()
{
    const void* table = FindConfigurationTable(Acpi20TableGuid);
    if (!table)
        table = FindConfigurationTable(Acpi10TableGuid);
    if (!table)
        return EFI_NOT_FOUND;
    auto* copy = TRY(LocateProtocol<LegacyRegionCopyProtocol>());
    if (VariableExists(Nv::Exitflag))
        return EFI_SUCCESS;
    const usize size = RsdpSize(static_cast<const u8*>(table));
    LegacyRegionPlacement placed{};
    TRY(copy->Copy(table, LegacyCopyAlignment, size, &placed));
    // The whole copy is cleared later, whether or not the service said how long it is.
    region.rsdpCopy = {placed.address, placed.address ? size : 0};
    return EFI_SUCCESS;
}

void ClearLegacyRsdpCopy()
{
    if (region.rsdpCopy.address == 0)
        return;
    const auto secureBoot = ReadVariable<u8>(Nv::SecureBoot);
    const auto setup = ReadSetupVariable();
    // Both must be known: a Secure Boot state that cannot be read is not taken for off.
    if (!setup || (*setup)->csm != 1 || !secureBoot || *secureBoot != 0)
        return;
    SetLegacyRegionAccess(true);
    for (u64 offset = 0; offset < region.rsdpCopy.size; ++offset)
        Hardware::WriteMemory<u8>(region.rsdpCopy.address + offset, 0);
    SetLegacyRegionAccess(false);
    region.rsdpCopy = {};
}

void SetLegacyRegionAccess(bool open)
{
    if (open) {
        region.pamSaved = true;
        region.savedPam[0] = Hardware::ReadMemory<u8>(Pam0);
        region.savedPam[1] = Hardware::ReadMemory<u8>(Pam5);
        region.savedPam[2] = Hardware::ReadMemory<u8>(Pam6);
        Hardware::WriteMemory<u8>(Pam0, region.savedPam[0] | 0x30);
        Hardware::WriteMemory<u8>(Pam5, region.savedPam[1] | 0x33);
        Hardware::WriteMemory<u8>(Pam6, region.savedPam[2] | 0x33);
        return;
    }
    if (!region.pamSaved)
        return;
    Hardware::WriteMemory<u8>(Pam0, region.savedPam[0]);
    Hardware::WriteMemory<u8>(Pam5, region.savedPam[1]);
    Hardware::WriteMemory<u8>(Pam6, region.savedPam[2]);
    region.pamSaved = false;
}

void ForgetLegacyRegionCopies()
{
    region = {};
}
