#include "board/services/LegacyRegionCopy.h"

#include "core/support/Protocols.h"
#include "platform/LegacyRegionCopy.h"
#include "runtime/Hardware.h"

namespace {

// The copies take the space below the region's top in which the platform keeps its own tables.
constexpr u64 CopyAreaTop = 0xFE000;
constexpr u64 CopyAreaBottom = 0xF8000;

constinit u64 nextFree = CopyAreaTop;

EFI_STATUS EFIAPI Reserved(LegacyRegionCopyProtocol*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI Copy(const void* data, usize alignment, usize size, LegacyRegionPlacement* placed)
{
    if (!data || size == 0 || alignment == 0 || (alignment & (alignment - 1)) != 0)
        return EFI_INVALID_PARAMETER;
    if (size > nextFree - CopyAreaBottom)
        return EFI_OUT_OF_RESOURCES;
    const u64 address = (nextFree - size) & ~u64{alignment - 1};
    if (address < CopyAreaBottom)
        return EFI_OUT_OF_RESOURCES;
    for (usize i = 0; i < size; ++i)
        Hardware::WriteMemory<u8>(address + i, static_cast<const u8*>(data)[i]);
    nextFree = address;
    if (placed)
        *placed = {address, size};
    return EFI_SUCCESS;
}

constinit const LegacyRegionCopyProtocol service{Reserved, Copy};

}  // namespace

EFI_STATUS InstallLegacyRegionCopy()
{
    nextFree = CopyAreaTop;
    return InstallProtocolOnce(service);
}
