#include "easymode/boot/BootPriorityModel.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/support/ByteReader.h"
#include "core/support/HiiStrings.h"
#include "core/support/Hooks.h"
#include "core/variables/OrderQuestions.h"
#include "core/variables/VariableCache.h"
#include "strings/Devices.h"

namespace {

std::vector<u16> EntriesOf(Bytes bytes)
{
    std::vector<u16> entries(bytes.size() / sizeof(u16));
    std::memcpy(entries.data(), bytes.data(), entries.size() * sizeof(u16));
    return entries;
}

std::vector<u16> CachedEntries(u32 index)
{
    const auto value = VariableCache().CopyValue(index);
    return value ? EntriesOf(value->AsBytes()) : std::vector<u16>{};
}

std::vector<u8> CachedBytes(u32 index)
{
    const auto value = VariableCache().CopyValue(index);
    return value ? std::vector<u8>(value->begin(), value->end()) : std::vector<u8>{};
}

bool Contains(std::span<const u16> entries, u16 value)
{
    return std::ranges::find(entries, value) != entries.end();
}

// The whole value replaces the cached one, as a control's edit would.
EFI_STATUS StoreCached(u32 index, Bytes value)
{
    SetupVariableCache& cache = VariableCache();
    if (!cache.Built() || index >= cache.Current().size())
        return EFI_NOT_READY;
    cache.Current()[index] = TRY(Buffer::CopyOf(value));
    cache.MarkEdited(index);
    cache.changesPending = true;
    cache.valuesChanged = true;
    CallHook(HookAfterVariableWrite);
    return EFI_SUCCESS;
}

// Enabled entries first, in the order of their positions; an entry at or behind the divider is disabled. The
// disabled ones keep the order of `all`.
void SplitByPositions(std::span<const u16> positions, u16 divider, std::vector<u16>& enabled,
                      std::vector<u16>& disabled)
{
    std::vector<u16> byPosition(positions.size());
    std::iota(byPosition.begin(), byPosition.end(), u16{0});
    std::ranges::sort(byPosition,
                      [&](u16 a, u16 b) { return std::pair(positions[a], a) < std::pair(positions[b], b); });
    enabled.clear();
    disabled.clear();
    bool behindDivider = false;
    for (const u16 index : byPosition) {
        if (index == divider)
            behindDivider = true;
        else if (!behindDivider)
            enabled.push_back(index);
        else
            disabled.push_back(index);
    }
    std::ranges::sort(disabled);
}

std::vector<u16> PositionsOf(std::span<const u16> enabled, std::span<const u16> disabled, u16 divider)
{
    std::vector<u16> positions(enabled.size() + disabled.size() + 1);
    u16 next = 1;
    for (const u16 index : enabled)
        positions[index] = next++;
    positions[divider] = next++;
    for (const u16 index : disabled)
        positions[index] = next++;
    return positions;
}

}  // namespace

BootItemKind BootItemKindOfBbsType(u32 bbsType)
{
    if (bbsType >= 1 && bbsType <= 6)
        return static_cast<BootItemKind>(bbsType);
    if (bbsType == 0x80)
        return BootItemKind::Bev;
    return BootItemKind::OtherLegacy;
}

EFI_STATUS BootPriorityModel::Build()
{
    items_.clear();
    enabled_.clear();
    disabled_.clear();
    cachedOrder_.clear();
    hidden_.clear();
    legacyOrder_ = CachedBytes(Variable::LegacyDevOrder);
    for (const LoadOptionRecord& record : BootOptionList().Options())
        if (!record.IsHidden())
            BuildItem(record);
    if (items_.empty())
        return EFI_SUCCESS;
    items_.push_back({.kind = BootItemKind::Separator});

    TakeOrder(CachedEntries(Variable::BootOrder));
    for (BootPriorityItem& item : items_)
        if (item.legacy)
            if (const auto place = GroupPlace(item, legacyOrder_))
                TakeGroup(item, EntriesOf(Bytes(legacyOrder_).subspan(place->first, place->second * sizeof(u16))));
    return EFI_SUCCESS;
}

void BootPriorityModel::BuildItem(const LoadOptionRecord& record)
{
    BootPriorityItem item{.optionNumber = record.number,
                          .kind = BootItemKind::Uefi,
                          .legacy = record.IsLegacy(),
                          .description = record.description,
                          .groupOffset = record.groupOffset};
    if (item.legacy) {
        item.kind = BootItemKind::OtherLegacy;
        if (const auto head = ReadAt<LegacyGroupHead>(legacyOrder_, record.groupOffset))
            item.kind = BootItemKindOfBbsType(head->deviceType);
        for (const BbsDevice& device : record.devices)
            item.devices.push_back({device.bbsIndex, device.name});
        TakeGroup(item, {});
    }
    items_.push_back(std::move(item));
}

void BootPriorityModel::TakeOrder(const std::vector<u16>& order)
{
    cachedOrder_ = order;
    enabled_.clear();
    disabled_.clear();
    hidden_.clear();
    for (const u16 number : order) {
        const LoadOptionRecord* record = BootOptionList().Find(number);
        if (!record)
            continue;  // The disabled marker, or a number without an option.
        if (record->IsHidden()) {
            if (!Contains(hidden_, number))
                hidden_.push_back(number);
            continue;
        }
        for (u16 index = 0; index < SeparatorIndex(); ++index)
            if (items_[index].optionNumber == number && !Contains(enabled_, index))
                enabled_.push_back(index);
    }
    // Every option that the order does not name as enabled is disabled, also one that it lacks altogether.
    for (u16 index = 0; index < SeparatorIndex(); ++index)
        if (!Contains(enabled_, index))
            disabled_.push_back(index);
    for (const LoadOptionRecord& record : BootOptionList().Options())
        if (record.IsHidden() && !Contains(hidden_, record.number))
            hidden_.push_back(record.number);
}

std::optional<std::pair<usize, usize>> BootPriorityModel::GroupPlace(const BootPriorityItem& item,
                                                                     Bytes legacyOrder) const
{
    const auto head = ReadAt<LegacyGroupHead>(legacyOrder, item.groupOffset);
    if (!head || head->length < 2 * sizeof(u16))
        return std::nullopt;
    const usize indices = item.groupOffset + sizeof(LegacyGroupHead);
    const usize stored = std::min<usize>(head->length / sizeof(u16) - 1, (legacyOrder.size() - indices) / sizeof(u16));
    return std::pair{indices, std::min(stored, item.devices.size())};
}

void BootPriorityModel::TakeGroup(BootPriorityItem& item, std::span<const u16> group)
{
    item.enabledDevices.clear();
    item.disabledDevices.clear();
    for (const u16 entry : group) {
        // The cache stands the boot options' disabled marker in place of a disabled device; the stored value sets
        // the index's high byte.
        if (entry > 0xFF)
            continue;
        for (u16 device = 0; device < item.devices.size(); ++device)
            if (item.devices[device].bbsIndex == entry && !Contains(item.enabledDevices, device)) {
                item.enabledDevices.push_back(device);
                break;
            }
    }
    for (u16 device = 0; device < item.devices.size(); ++device)
        if (!Contains(item.enabledDevices, device))
            item.disabledDevices.push_back(device);
}

std::vector<u16> BootPriorityModel::OptionPositions() const
{
    return PositionsOf(enabled_, disabled_, SeparatorIndex());
}

u16 BootPriorityModel::ShownCount() const
{
    return static_cast<u16>(enabled_.size() + (disabled_.empty() ? 0 : 1));
}

bool BootPriorityModel::RefreshOptions()
{
    if (Empty())
        return false;
    std::vector<u16> order = CachedEntries(Variable::BootOrder);
    if (order == cachedOrder_)
        return false;
    const std::vector<u16> enabled = enabled_;
    const std::vector<u16> disabled = disabled_;
    TakeOrder(order);
    return enabled != enabled_ || disabled != disabled_;
}

std::vector<u16> BootPriorityModel::RefreshDevices()
{
    std::vector<u16> changed;
    if (Empty())
        return changed;
    std::vector<u8> order = CachedBytes(Variable::LegacyDevOrder);
    if (order == legacyOrder_)
        return changed;
    for (u16 index = 0; index < SeparatorIndex(); ++index) {
        BootPriorityItem& item = items_[index];
        if (!item.legacy)
            continue;
        const auto place = GroupPlace(item, order);
        const std::vector<u16> group =
            place ? EntriesOf(Bytes(order).subspan(place->first, place->second * sizeof(u16))) : std::vector<u16>{};
        const std::vector<u16> enabled = item.enabledDevices;
        TakeGroup(item, group);
        if (enabled != item.enabledDevices)
            changed.push_back(index);
    }
    legacyOrder_ = std::move(order);
    return changed;
}

EFI_STATUS BootPriorityModel::CommitOptionOrder(std::span<const u16> positions)
{
    if (Empty() || positions.size() != items_.size())
        return EFI_INVALID_PARAMETER;
    SplitByPositions(positions, SeparatorIndex(), enabled_, disabled_);
    return StoreOptionOrder();
}

EFI_STATUS BootPriorityModel::EnableOption(u16 item)
{
    const auto at = std::ranges::find(disabled_, item);
    if (at == disabled_.end())
        return EFI_NOT_FOUND;
    disabled_.erase(at);
    enabled_.push_back(item);
    return StoreOptionOrder();
}

EFI_STATUS BootPriorityModel::StoreOptionOrder()
{
    // One entry per option: the enabled ones, a marker for each disabled one, and the hidden ones last.
    std::vector<u16> order;
    for (const u16 index : enabled_)
        order.push_back(items_[index].optionNumber);
    order.insert(order.end(), disabled_.size(), BootOptionList().DisabledMarker());
    order.insert(order.end(), hidden_.begin(), hidden_.end());
    TRY(StoreCached(Variable::BootOrder, ElementBytes(order)));
    cachedOrder_ = std::move(order);
    return EFI_SUCCESS;
}

std::vector<u16> BootPriorityModel::DevicePositions(u16 item) const
{
    const BootPriorityItem& entry = items_[item];
    return PositionsOf(entry.enabledDevices, entry.disabledDevices, static_cast<u16>(entry.devices.size()));
}

u16 BootPriorityModel::ShownDevices(u16 item) const
{
    const BootPriorityItem& entry = items_[item];
    return static_cast<u16>(entry.enabledDevices.size() + (entry.disabledDevices.empty() ? 0 : 1));
}

EFI_STATUS BootPriorityModel::CommitDeviceOrder(u16 item, std::span<const u16> positions)
{
    if (item >= SeparatorIndex() || !items_[item].legacy || positions.size() != items_[item].devices.size() + 1)
        return EFI_INVALID_PARAMETER;
    BootPriorityItem& entry = items_[item];
    SplitByPositions(positions, static_cast<u16>(entry.devices.size()), entry.enabledDevices, entry.disabledDevices);
    return StoreGroup(entry);
}

EFI_STATUS BootPriorityModel::EnableDevice(u16 item, u16 device)
{
    if (item >= SeparatorIndex() || !items_[item].legacy)
        return EFI_INVALID_PARAMETER;
    BootPriorityItem& entry = items_[item];
    const auto at = std::ranges::find(entry.disabledDevices, device);
    if (at == entry.disabledDevices.end())
        return EFI_NOT_FOUND;
    entry.disabledDevices.erase(at);
    entry.enabledDevices.push_back(device);
    return StoreGroup(entry);
}

EFI_STATUS BootPriorityModel::StoreGroup(const BootPriorityItem& item)
{
    std::vector<u8> order = CachedBytes(Variable::LegacyDevOrder);
    const auto place = GroupPlace(item, order);
    if (!place)
        return EFI_COMPROMISED_DATA;
    std::vector<u16> group;
    for (const u16 device : item.enabledDevices)
        group.push_back(item.devices[device].bbsIndex);
    group.insert(group.end(), item.disabledDevices.size(), BootOptionList().DisabledMarker());
    group.resize(place->second);
    std::memcpy(order.data() + place->first, group.data(), group.size() * sizeof(u16));
    TRY(StoreCached(Variable::LegacyDevOrder, order));
    legacyOrder_ = std::move(order);
    return EFI_SUCCESS;
}

String BootPriorityModel::ItemText(u16 item) const
{
    if (IsSeparator(item))
        return u"Disable\n";
    const BootPriorityItem& entry = items_[item];
    if (!entry.legacy)
        return entry.description;
    if (entry.enabledDevices.empty())
        return LoadHiiString(Str::DisabledInBbsOrder);
    return entry.devices[entry.enabledDevices.front()].name;
}
