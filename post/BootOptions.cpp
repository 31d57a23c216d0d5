/*
 * Reads the machine's load options into one list for boot and one for drivers, and repairs the
 * stored orders that name them. Collecting comes first: the lookups, the menu mapping and the
 * repair work on the lists it fills, and the record pointers handed out point into those lists, so
 * they do not outlive the next collection. The menu functions turn an index into an option, or a
 * device of an expanded legacy group, by walking the options in list order or by the cached
 * BootOrder. The repair works on the stored variable and refreshes the cache afterwards.
 */
#include "post/BootOptions.h"

#include <algorithm>

#include "core/support/ByteReader.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/PostState.h"
#include "core/variables/VariableCache.h"
#include "post/KeyOptions.h"
#include "post/LegacyOrder.h"
#include "post/OptionRecords.h"
#include "post/VariableNames.h"
#include "strings/Devices.h"

namespace {

void ReadOption(LoadOptionList& list, u16 number, const String& name)
{
    // A variable that cannot be read or parsed is skipped without an error, so a list can hold
    // fewer options than there are names.
    const auto value = ReadVariableAlloc({name.c_str(), GlobalVariableGuid});
    if (!value)
        return;
    auto option = ReadLoadOptionRecord(number, value->AsBytes());
    // One record for each number: a name that differs only in case names the same option.
    if (option && !list.Find(number))
        list.Options().push_back(*std::move(option));
}

// The cached BootOrder, with the options that it marks as disabled written out in list order.
std::vector<u16> SubstitutedBootOrder()
{
    const LoadOptionList& list = BootOptionList();
    std::vector<u16> order;
    const auto cached = VariableCache().CopyValue(Variable::BootOrder);
    if (!cached)
        return order;
    ByteReader in(cached->AsBytes());
    while (const auto entry = in.Read<u16>())
        order.push_back(*entry);
    order.resize(std::min(order.size(), list.size()));
    const u16 marker = list.DisabledMarker();
    const auto firstDisabled = std::ranges::find(order, marker);
    if (firstDisabled == order.end())
        return order;
    // The search needs a copy, because the loop overwrites the order while it looks for the
    // numbers missing from it. With options 0, 1, 2 and 3 and the order 2, M, M, M, where M is the
    // marker, the missing 0, 1 and 3 take the slots and give 2, 0, 1, 3. Slots are filled one
    // after the other from the first marker, so this relies on the markers standing together at
    // the end.
    const std::vector<u16> head(order.begin(), order.end());
    auto slot = firstDisabled;
    for (const LoadOptionRecord& option : list.Options()) {
        if (slot == order.end())
            break;
        if (std::ranges::find(head, option.number) == head.end())
            *slot++ = option.number;
    }
    return order;
}

// The options in menu order.
std::vector<LoadOptionRecord*> MenuOptions(bool followBootOrder)
{
    LoadOptionList& list = BootOptionList();
    std::vector<LoadOptionRecord*> options;
    if (!followBootOrder) {
        for (LoadOptionRecord& option : list.Options())
            options.push_back(&option);
        return options;
    }
    // Numbers without a record are passed over, and without a cached BootOrder the menu has no
    // entries.
    for (const u16 number : SubstitutedBootOrder()) {
        if (LoadOptionRecord* option = list.Find(number))
            options.push_back(option);
    }
    return options;
}

// An expanded legacy group without devices counts zero entries, so no index lands on it;
// unexpanded it still takes one.
u16 EntryCount(const LoadOptionRecord& option, bool expand)
{
    return expand && option.IsLegacy() ? static_cast<u16>(option.devices.size()) : u16{1};
}

void CollectHandOffOption()
{
    const auto cached = VariableCache().CopyValue(Variable::BootOrder);
    if (!cached)
        return;
    if (const auto first = ReadAt<u16>(cached->AsBytes()))
        ReadOption(BootOptionList(), *first, BootOptionList().VariableName(*first));
}

}  // namespace

std::vector<u16> StoredOrder(const NvVariable& variable)
{
    std::vector<u16> order;
    const auto stored = ReadVariableAlloc(variable);
    if (!stored)
        return order;
    ByteReader in(stored->AsBytes());
    while (const auto entry = in.Read<u16>())
        order.push_back(*entry);
    return order;
}

EFI_STATUS CollectLoadOptions()
{
    LoadOptionList& boot = BootOptionList();
    LoadOptionList& drivers = DriverOptionList();
    // The driver options and key hotkeys are emptied too, and the hand-off flow leaves them so.
    boot.Options().clear();
    drivers.Options().clear();
    KeyOptionHotkeys().clear();
    if (Post().requestedBootFlow.load() == BootFlow::HandOff) {
        CollectHandOffOption();
        return EFI_SUCCESS;
    }
    for (const String& name : ListVariableNames()) {
        if (const auto number = OptionNumberOf(name, u"Boot"))
            ReadOption(boot, *number, name);
        else if (const auto driver = OptionNumberOf(name, u"Driver"))
            ReadOption(drivers, *driver, name);
        else if (OptionNumberOf(name, u"Key"))
            AddKeyOptionHotkey(name);
    }
    boot.Options().shrink_to_fit();
    drivers.Options().shrink_to_fit();
    KeyOptionHotkeys().shrink_to_fit();
    // Repairing needs the complete lists: a stored number whose option had not been read yet would
    // be dropped from the order.
    RepairOrder(boot);
    RepairOrder(drivers);
    return EFI_SUCCESS;
}

LoadOptionRecord* FindBootOption(u16 number)
{
    return BootOptionList().Find(number);
}

LoadOptionRecord* FindDriverOption(u16 number)
{
    return DriverOptionList().Find(number);
}

StringView GetBootOptionName(const LoadOptionRecord& option)
{
    if (!option.IsLegacy())
        return option.description;
    if (option.devices.empty()) {
        // In the language of the moment; the view lasts until the next such name is asked for.
        static String disabled;
        disabled = LoadHiiString(Str::DisabledInBbsOrder);
        return disabled;
    }
    return option.devices.front().name;
}

std::optional<BootMenuEntry> MapBootMenuIndex(u16 index, bool expandLegacyGroups, bool followBootOrder)
{
    // The index of the current option's first entry. With a plain option, a legacy group of three
    // devices and another plain option, all expanded, the entries are 0, 1 to 3 and 4, so index 3
    // gives the group's device 3 - 1 = 2, counted from zero.
    u32 start = 0;
    for (LoadOptionRecord* option : MenuOptions(followBootOrder)) {
        const u16 count = EntryCount(*option, expandLegacyGroups);
        if (index < start + count) {
            if (expandLegacyGroups && option->IsLegacy())
                return BootMenuEntry{option, static_cast<u16>(index - start)};
            return BootMenuEntry{option, std::nullopt};
        }
        start += count;
    }
    return std::nullopt;
}

std::optional<StringView> GetBootMenuName(u16 index, bool expandLegacyGroups, bool followBootOrder)
{
    const auto entry = MapBootMenuIndex(index, expandLegacyGroups, followBootOrder);
    if (!entry || entry->option->IsHidden())
        return std::nullopt;
    if (entry->device)
        return StringView(entry->option->devices[*entry->device].name);
    return expandLegacyGroups ? StringView(entry->option->description) : GetBootOptionName(*entry->option);
}

bool IsOptionNotInBootOrder(const LoadOptionRecord& option)
{
    // This looks at the cached order with its markers, not at the substituted one. An option that
    // the order holds only as a marker thus has its row in the menu and still counts as disabled.
    const auto cached = VariableCache().CopyValue(Variable::BootOrder);
    if (!cached)
        return true;
    ByteReader in(cached->AsBytes());
    for (usize i = 0; i < BootOptionList().size(); ++i) {
        const auto entry = in.Read<u16>();
        if (!entry)
            break;
        if (*entry == option.number)
            return false;
    }
    return true;
}

bool IsBootEntryDisabled(u16 index, bool followBootOrder)
{
    if (!followBootOrder && BootOptionList().empty())
        return false;
    const auto entry = MapBootMenuIndex(index, false, followBootOrder);
    // An index past the end counts as disabled in boot order and as enabled in list order.
    if (!entry)
        return followBootOrder;
    // A legacy group with no device left to boot is as good as switched off.
    if (entry->option->IsLegacy() && entry->option->devices.empty())
        return true;
    return IsOptionNotInBootOrder(*entry->option);
}

u16 ExpandedBootMenuCount()
{
    u32 count = 0;
    for (const LoadOptionRecord& option : BootOptionList().Options())
        count += EntryCount(option, true);
    return static_cast<u16>(count);
}

// Each hidden number is swapped with the next visible one behind it. The visible ones keep their
// order among themselves, the hidden ones may not: H1, H2, V becomes V, H2, H1. A number without a
// record counts as visible.
void MoveHiddenOptionsBack(const LoadOptionList& list, std::span<u16> order)
{
    const auto hidden = [&](u16 number) {
        const LoadOptionRecord* option = list.Find(number);
        return option && option->IsHidden();
    };
    for (usize i = 0; i + 1 < order.size(); ++i) {
        if (!hidden(order[i]))
            continue;
        const auto visible = std::find_if(order.begin() + static_cast<std::ptrdiff_t>(i) + 1, order.end(),
                                          [&](u16 number) { return !hidden(number); });
        if (visible != order.end())
            std::swap(order[i], *visible);
    }
}

EFI_STATUS RepairOrder(LoadOptionList& list)
{
    // With the stored order 3, 9, 1, 3, active options 1, 2 and 3, an inactive 0, no record for 9
    // and nothing hidden, the first pass keeps 3 and 1, the second adds 2 and the third adds 0: 3,
    // 1, 2, 0.
    std::vector<u16> order;
    const auto taken = [&](u16 number) { return std::ranges::find(order, number) != order.end(); };
    for (const u16 number : StoredOrder(list.OrderVariable())) {
        const LoadOptionRecord* option = list.Find(number);
        if (option && option->IsActive() && !taken(number))
            order.push_back(number);
    }
    for (const LoadOptionRecord& option : list.Options()) {
        if (option.IsActive() && !taken(option.number))
            order.push_back(option.number);
    }
    for (const LoadOptionRecord& option : list.Options()) {
        if (!option.IsActive())
            order.push_back(option.number);
    }
    MoveHiddenOptionsBack(list, order);
    // Every POST repairs the order: flash is written only when the order changed.
    const Bytes repaired = ElementBytes(std::span<const u16>(order));
    const auto stored = ReadVariableAlloc(list.OrderVariable());
    const bool unchanged = stored && std::ranges::equal(stored->AsBytes(), repaired);
    const EFI_STATUS status = unchanged ? EFI_SUCCESS : WriteVariableBytes(list.OrderVariable(), repaired);
    const u16 count = static_cast<u16>(list.size());
    SetupVariableCache& cache = VariableCache();
    if (list.Kind() == LoadOptionKind::Boot) {
        RebuildLegacyDevOrderFromBbs();
        // The cache is refreshed only after the order is written and the legacy order rebuilt;
        // done earlier, it could keep the old orders.
        if (cache.Built()) {
            cache.Refresh(Variable::BootOrder);
            cache.Refresh(Variable::LegacyDevOrder);
        }
        WriteVariable(Nv::BootManager, count);
        WriteVariable(Nv::BootNowCount, count);
    } else {
        if (cache.Built())
            cache.Refresh(Variable::DriverOrder);
        WriteVariable(Nv::DriverManager, count);
    }
    // Only the order's own write decides the result; a count that could not be written goes
    // unreported.
    return status;
}
