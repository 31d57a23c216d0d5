#include "core/variables/OrderQuestions.h"

#include <algorithm>
#include <cstring>

#include "core/support/ByteReader.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "core/variables/VariableCache.h"
#include "strings/Devices.h"

namespace {

constinit std::optional<u16> selectedLegacyOption;

std::vector<u16> EntriesOf(Bytes order)
{
    std::vector<u16> entries(order.size() / sizeof(u16));
    std::memcpy(entries.data(), order.data(), entries.size() * sizeof(u16));
    return entries;
}

Result<Buffer> BufferOf(const std::vector<u16>& entries)
{
    return Buffer::CopyOf(ElementBytes(entries));
}

bool Contains(const std::vector<u16>& entries, u16 value)
{
    return std::ranges::find(entries, value) != entries.end();
}

enum class Disabling {
    // The disabled entry goes behind the last enabled one, so that hidden options at the end keep their places.
    BehindLastEnabled,
    ToTheEnd,
};

// One chosen entry rearranges the order: two options swap; an option chosen in a disabled slot becomes the last
// enabled entry; the marker chosen for an entry disables it, and the entries behind it move up.
void ChooseEntry(std::vector<u16>& order, usize slot, u16 chosen, u16 marker, const auto& isHidden, Disabling rule)
{
    if (slot >= order.size() || order[slot] == chosen)
        return;
    const u16 old = order[slot];
    if (chosen != marker && old != marker) {
        order[slot] = chosen;
        for (usize other = 0; other < order.size(); ++other)
            if (other != slot && order[other] == chosen) {
                order[other] = old;
                break;
            }
        return;
    }
    if (chosen != marker) {
        const auto at = std::ranges::find(order, chosen);
        if (at == order.end()) {
            *std::ranges::find(order, marker) = chosen;
            return;
        }
        const auto firstMarker = std::find(at, order.end(), marker);
        std::rotate(at, at + 1, firstMarker);
        *(firstMarker - 1) = chosen;
        return;
    }
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(slot));
    usize place = order.size();
    if (rule == Disabling::BehindLastEnabled) {
        place = 0;
        for (usize at = 0; at < order.size(); ++at)
            if (order[at] != marker && !isHidden(order[at]))
                place = at + 1;
    }
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(place), marker);
}

Result<Buffer> SetOrderEntry(const LoadOptionList& list, u16 chosen, u32 offset, Bytes cachedOrder)
{
    if (list.empty())
        return Error(EFI_NOT_FOUND);
    std::vector<u16> order = EntriesOf(TRY(FitOrderEntries(cachedOrder, list)).AsBytes());
    const auto isHidden = [&](u16 number) {
        const LoadOptionRecord* option = list.Find(number);
        return option && option->IsHidden();
    };
    ChooseEntry(order, offset / sizeof(u16), chosen, list.DisabledMarker(), isHidden, Disabling::BehindLastEnabled);
    return BufferOf(order);
}

// Where the selected group's indices are in LegacyDevOrder, and how many the option has.
struct GroupPlace {
    usize indices;
    usize count;
};

Result<GroupPlace> GroupOf(const LoadOptionRecord& option, Bytes order)
{
    const auto head = TRY(ReadAt<LegacyGroupHead>(order, option.groupOffset));
    if (head.length == 0 || head.length >= order.size())
        return Error(EFI_COMPROMISED_DATA);
    const usize indices = option.groupOffset + sizeof(LegacyGroupHead);
    const usize stored = std::min<usize>(head.length / sizeof(u16) - 1, (order.size() - indices) / sizeof(u16));
    return GroupPlace{indices, std::min(stored, option.devices.size())};
}

bool SameAsStored(const NvVariable& variable, Bytes value)
{
    const auto stored = ReadVariableAlloc(variable);
    return stored && stored->size() == value.size() && CompareBytes(stored->AsBytes(), value) == 0;
}

// A write that would change nothing cannot lose anything, so only a failure to change storage is reported.
EFI_STATUS WriteIfNeeded(const NvVariable& variable, Bytes value, EFI_STATUS& firstFailure)
{
    const EFI_STATUS status = WriteVariableBytes(variable, value);
    if (Failed(status) && !SameAsStored(variable, value) && Succeeded(firstFailure))
        firstFailure = status;
    return status;
}

EFI_STATUS SaveOrder(LoadOptionList& list, Bytes cachedOrder, bool signalWhenChanged)
{
    std::vector<u16> order = EntriesOf(TRY(FitOrderEntries(cachedOrder, list)).AsBytes());
    const u16 marker = list.DisabledMarker();
    for (LoadOptionRecord& option : list.Options()) {
        if (option.IsHidden())
            continue;
        option.attributes &= ~load_option::Active;
        if (Contains(order, option.number))
            option.attributes |= load_option::Active;
    }

    EFI_STATUS failure = EFI_SUCCESS;
    for (const LoadOptionRecord& option : list.Options()) {
        const String name = list.VariableName(option.number);
        const NvVariable variable{name.c_str(), GlobalVariableGuid};
        auto stored = ReadVariableAlloc(variable);
        if (!stored || stored->size() < sizeof(u32))
            continue;
        std::memcpy(stored->data(), &option.attributes, sizeof(u32));
        WriteIfNeeded(variable, stored->AsBytes(), failure);
    }

    // Each disabled slot is given to the next option that stays switched off, so that every option keeps a place.
    auto next = list.Options().begin();
    std::vector<u16> stored;
    for (const u16 entry : order) {
        if (entry != marker) {
            stored.push_back(entry);
            continue;
        }
        next = std::find_if(next, list.Options().end(),
                            [](const LoadOptionRecord& option) { return !option.IsActive() && !option.IsHidden(); });
        if (next == list.Options().end())
            continue;
        stored.push_back(next->number);
        ++next;
    }
    const Bytes value = ElementBytes(stored);
    if (signalWhenChanged && !SameAsStored(list.OrderVariable(), value))
        SignalProtocolEvent(LegacyOrderChangedEvent);
    WriteIfNeeded(list.OrderVariable(), value, failure);
    return failure;
}

LegacyOrderRebuild installedLegacyOrderRebuild = nullptr;

}  // namespace

Result<Buffer> FitOrder(Bytes order, const LoadOptionList& list)
{
    auto fitted = TRY(FitOrderEntries(order, list));
    MarkDisabledOptions(fitted.AsBytes(), list);
    return fitted;
}

Result<Buffer> FitOrderEntries(Bytes order, const LoadOptionList& list)
{
    const u16 marker = list.DisabledMarker();
    std::vector<u16> fitted;
    usize markers = 0;
    for (const u16 entry : EntriesOf(order)) {
        if (entry == marker)
            ++markers;
        else if (!list.Find(entry) || Contains(fitted, entry))
            continue;
        fitted.push_back(entry);
    }
    // A marker stands for an option that the order lacks; there cannot be more of them than such options.
    usize lacking = list.size() - (fitted.size() - markers);
    for (auto at = fitted.end(); markers > lacking && at != fitted.begin();) {
        --at;
        if (*at == marker) {
            at = fitted.erase(at);
            --markers;
        }
    }
    lacking -= markers;
    for (const LoadOptionRecord& option : list.Options()) {
        if (lacking == 0)
            break;
        if (!Contains(fitted, option.number)) {
            fitted.push_back(option.IsActive() || option.IsHidden() ? option.number : marker);
            --lacking;
        }
    }
    return BufferOf(fitted);
}

void MarkDisabledOptions(MutableBytes order, const LoadOptionList& list)
{
    const u16 marker = list.DisabledMarker();
    for (usize at = 0; at + sizeof(u16) <= order.size(); at += sizeof(u16)) {
        u16 entry;
        std::memcpy(&entry, order.data() + at, sizeof(entry));
        const LoadOptionRecord* option = list.Find(entry);
        if (option && !option->IsActive() && !option->IsHidden())
            std::memcpy(order.data() + at, &marker, sizeof(marker));
    }
}

void MarkDisabledDevices(MutableBytes legacyOrder)
{
    const u16 marker = BootOptionList().DisabledMarker();
    usize at = 0;
    while (const auto head = ReadAt<LegacyGroupHead>(legacyOrder, at)) {
        if (head->length == 0 || head->length >= legacyOrder.size())
            return;
        const usize end = std::min(legacyOrder.size(), at + sizeof(u32) + head->length);
        for (usize index = at + sizeof(LegacyGroupHead); index + sizeof(u16) <= end; index += sizeof(u16)) {
            u16 bbsIndex;
            std::memcpy(&bbsIndex, legacyOrder.data() + index, sizeof(bbsIndex));
            if (bbsIndex > 0xFF)
                std::memcpy(legacyOrder.data() + index, &marker, sizeof(marker));
        }
        at = end;
    }
}

Result<Buffer> SetBootOrderEntry(u16 chosen, u32 offset, Bytes cachedOrder)
{
    return SetOrderEntry(BootOptionList(), chosen, offset, cachedOrder);
}

Result<Buffer> SetDriverOrderEntry(u16 chosen, u32 offset, Bytes cachedOrder)
{
    return SetOrderEntry(DriverOptionList(), chosen, offset, cachedOrder);
}

Result<Buffer> SetLegacyOrderEntry(u16 chosen, u32 offset, Bytes cachedOrder)
{
    const LoadOptionRecord* option = SelectedLegacyOption();
    if (!option)
        return Error(EFI_NOT_FOUND);
    const GroupPlace group = TRY(GroupOf(*option, cachedOrder));
    if (offset < group.indices)
        return Error(EFI_INVALID_PARAMETER);
    auto whole = TRY(Buffer::CopyOf(cachedOrder));
    const MutableBytes indices = whole.AsBytes().subspan(group.indices, group.count * sizeof(u16));
    std::vector<u16> entries = EntriesOf(indices);
    ChooseEntry(
        entries, (offset - group.indices) / sizeof(u16), chosen, BootOptionList().DisabledMarker(),
        [](u16) { return false; }, Disabling::ToTheEnd);
    CopyBytes(indices, ElementBytes(entries));
    return whole;
}

LoadOptionRecord* SelectedLegacyOption()
{
    return selectedLegacyOption ? BootOptionList().Find(*selectedLegacyOption) : nullptr;
}

void SelectLegacyOption(const LoadOptionRecord* option)
{
    selectedLegacyOption = option ? std::optional(option->number) : std::nullopt;
}

u16 GetLegacyOrderNeighbour(u32 questionOffset, bool previous)
{
    const u16 marker = BootOptionList().DisabledMarker();
    const LoadOptionRecord* option = SelectedLegacyOption();
    if (!option || !VariableCache().Built())
        return marker;
    const Bytes order = VariableCache().Current()[Variable::LegacyDevOrder].AsBytes();
    const auto group = GroupOf(*option, order);
    if (!group || questionOffset < group->indices)
        return marker;
    const std::vector<u16> entries = EntriesOf(order.subspan(group->indices, group->count * sizeof(u16)));
    const usize slot = (questionOffset - group->indices) / sizeof(u16);
    if (slot >= entries.size() || entries[slot] == marker)
        return marker;
    if (previous)
        return entries[slot == 0 ? 0 : slot - 1];
    return slot + 1 == entries.size() || entries[slot + 1] == marker ? entries[slot] : entries[slot + 1];
}

std::optional<String> GetLegacyGroupName(const LoadOptionRecord& option)
{
    if (!VariableCache().Built())
        return std::nullopt;
    const Bytes order = VariableCache().Current()[Variable::LegacyDevOrder].AsBytes();
    const auto group = GroupOf(option, order);
    if (!group)
        return std::nullopt;
    const auto first = ReadAt<u16>(order, group->indices);
    if (first && *first == BootOptionList().DisabledMarker())
        return LoadHiiString(Str::DisabledInBbsOrder);
    for (const BbsDevice& device : option.devices)
        if (first && device.bbsIndex == *first)
            return device.name;
    return option.description;
}

EFI_STATUS SaveBootOrder(Bytes cachedOrder)
{
    return SaveOrder(BootOptionList(), cachedOrder, true);
}

EFI_STATUS SaveDriverOrder(Bytes cachedOrder)
{
    return SaveOrder(DriverOptionList(), cachedOrder, false);
}

EFI_STATUS SaveLegacyDevOrder(Buffer& cachedOrder)
{
    const auto bootOrder = ReadVariableAlloc(Nv::BootOrder);
    if (!bootOrder || cachedOrder.empty())
        return EFI_SUCCESS;
    const Bytes cached = cachedOrder.AsBytes();
    auto value = TRY(Buffer::Allocate(cached.size()));
    auto regrouped = TRY(Buffer::Allocate(cached.size()));
    const u16 marker = BootOptionList().DisabledMarker();

    // The groups follow BootOrder. A number without an option names no group and is passed over.
    usize written = 0;
    std::vector<std::pair<LoadOptionRecord*, usize>> moved;
    for (const u16 number : EntriesOf(bootOrder->AsBytes())) {
        LoadOptionRecord* option = BootOptionList().Find(number);
        if (!option || !option->HasLegacyGroup())
            continue;
        const GroupPlace group = TRY(GroupOf(*option, cached));
        const usize size = sizeof(LegacyGroupHead) + group.count * sizeof(u16);
        if (written + size > cached.size())
            return EFI_COMPROMISED_DATA;
        const Bytes source = cached.subspan(option->groupOffset, size);
        CopyBytes(regrouped.AsBytes().subspan(written), source);
        CopyBytes(value.AsBytes().subspan(written), source);
        const LegacyGroupHead head{*ReadAt<u32>(source), static_cast<u16>((group.count + 1) * sizeof(u16))};
        CopyBytes(regrouped.AsBytes().subspan(written), BytesOf(head));
        CopyBytes(value.AsBytes().subspan(written), BytesOf(head));

        // A device that the user took out of the group is stored as disabled, in the group's first free slot.
        const MutableBytes indices = value.AsBytes().subspan(written + sizeof(LegacyGroupHead), group.count * 2);
        std::vector<u16> entries = EntriesOf(indices);
        for (const BbsDevice& device : option->devices) {
            if (Contains(entries, device.bbsIndex))
                continue;
            const auto slot = std::ranges::find(entries, marker);
            if (slot == entries.end())
                break;
            *slot = device.bbsIndex | DisabledBbsIndex;
        }
        CopyBytes(indices, ElementBytes(entries));
        moved.emplace_back(option, written);
        written += size;
    }
    // Without a legacy option in BootOrder there is nothing to rearrange, and the stored order stays.
    if (written == 0)
        return EFI_SUCCESS;
    for (const auto& [option, offset] : moved)
        option->groupOffset = offset;
    regrouped.Truncate(written);
    value.Truncate(written);
    cachedOrder = std::move(regrouped);

    VariableAttributes attributes = VariableAttributes::StoredForAll;
    const auto stored = ReadVariableAlloc(Nv::LegacyDevOrder, &attributes);
    if (!stored || CompareBytes(stored->AsBytes(), value.AsBytes()) != 0 || stored->size() != value.size())
        SignalProtocolEvent(LegacyOrderChangedEvent);
    EFI_STATUS failure = EFI_SUCCESS;
    WriteIfNeeded(Nv::LegacyDevOrder.With(attributes), value.AsBytes(), failure);
    // The devices' paths come from the legacy BIOS, which this platform lacks, so no device is listed.
    if (const EFI_STATUS status = DeleteVariable(Nv::DisabledDevs); Failed(status) && Succeeded(failure))
        failure = status;
    return failure;
}

void SetLegacyOrderRebuild(LegacyOrderRebuild rebuild)
{
    installedLegacyOrderRebuild = rebuild;
}

void RebuildCachedLegacyOrder(Buffer& current, Bytes source)
{
    if (installedLegacyOrderRebuild)
        installedLegacyOrderRebuild(current, source);
}
