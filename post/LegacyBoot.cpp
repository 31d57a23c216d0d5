#include "post/LegacyBoot.h"

#include <algorithm>
#include <optional>

#include "core/support/ByteReader.h"
#include "core/support/Protocols.h"
#include "core/variables/VariableCache.h"
#include "post/BootOptions.h"
#include "post/LegacyOrder.h"
#include "uefi/LegacyBios.h"

namespace {

constexpr u16 DisabledIndex = 0xFF00;

// The device indices of the option's group in the cached LegacyDevOrder: type, length, then the indices. Nothing
// without a cached order, or for a group that is damaged or would reach past the copy's end.
std::optional<std::vector<u16>> GroupIndices(const LoadOptionRecord& option)
{
    const auto cached = VariableCache().CopyValue(Variable::LegacyDevOrder);
    if (!cached)
        return std::nullopt;
    const auto length = ReadAt<u16>(cached->AsBytes(), option.groupOffset + 4);
    if (!length || *length == 0 || *length >= cached->size())
        return std::nullopt;
    const auto group = Slice(cached->AsBytes(), option.groupOffset + 6, *length - 2u);
    if (!group)
        return std::nullopt;
    std::vector<u16> indices;
    ByteReader in(*group);
    while (const auto index = in.Read<u16>())
        indices.push_back(*index);
    indices.resize(std::min(indices.size(), option.devices.size()));
    return indices;
}

void ResetPriorities(std::span<BbsTableEntry> table)
{
    for (BbsTableEntry& entry : table) {
        if (entry.bootPriority < bbs_priority::DoNotBoot || entry.bootPriority == bbs_priority::Unprioritized)
            entry.bootPriority = bbs_priority::Unprioritized;
    }
}

// The group's enabled devices in its order; the option's devices that the group no longer holds do not boot.
void AssignGroupPriorities(std::span<BbsTableEntry> table, u16& next, const LoadOptionRecord& option)
{
    const auto group = GroupIndices(option);
    if (!group)
        return;
    const std::vector<u16>& indices = *group;
    for (const BbsDevice& device : option.devices) {
        if (std::ranges::find(indices, device.bbsIndex) == indices.end() && device.bbsIndex < table.size())
            table[device.bbsIndex].bootPriority = bbs_priority::DoNotBoot;
    }
    const u16 marker = BootOptionList().DisabledMarker();
    for (const u16 index : indices) {
        if (index == marker || (index & DisabledIndex) || index >= table.size())
            continue;
        if (table[index].bootPriority == bbs_priority::Unprioritized)
            table[index].bootPriority = next++;
    }
}

void AssignOrderPriorities(std::span<BbsTableEntry> table, u16& next, std::span<const u16> order)
{
    for (const u16 number : order) {
        const LoadOptionRecord* option = FindBootOption(number);
        if (option && option->IsLegacy())
            AssignGroupPriorities(table, next, *option);
    }
}

}  // namespace

EFI_STATUS LegacyBootDevice(const DevicePath& bbsPath)
{
    auto* bios = TRY(LocateProtocol<EfiLegacyBiosProtocol>());
    return bios->LegacyBoot(bios, bbsPath.Raw(), 0, nullptr);
}

void SetBbsBootPriorities(const LoadOptionRecord& option, std::span<const u16> order)
{
    const auto table = GetBbsInfo();
    if (!table)
        return;
    ResetPriorities(table->entries);
    u16 next = 0;
    if (option.IsLegacy())
        AssignGroupPriorities(table->entries, next, option);
    AssignOrderPriorities(table->entries, next, order);
}

EFI_STATUS PrioritizeLegacyDevice(const LoadOptionRecord& option, u16 deviceIndex, bool expanded)
{
    const auto table = TRY(GetBbsInfo());
    ResetPriorities(table.entries);
    u16 next = 0;
    if (expanded) {
        if (deviceIndex < option.devices.size() && option.devices[deviceIndex].bbsIndex < table.entries.size())
            table.entries[option.devices[deviceIndex].bbsIndex].bootPriority = next++;
    } else {
        // Without its own group the option has nothing to boot: the other options' devices must not stand in.
        if (!GroupIndices(option))
            return EFI_NOT_FOUND;
        AssignGroupPriorities(table.entries, next, option);
    }
    AssignOrderPriorities(table.entries, next, StoredOrder(Nv::BootOrder));
    return next == 0 ? EFI_UNSUPPORTED : EFI_SUCCESS;
}
