// The machine's boot and driver options in memory, read once at the start of each POST, and the repair of the orders
// that name them. Everything that shows, orders or boots an option works on these records; the boot menus count
// their entries through the index mapping here.
#pragma once

#include "core/variables/LoadOptions.h"
#include "core/variables/OrderQuestions.h"

namespace Nv {

inline constexpr NvVariable BootManager{u"BootManager", BootManagerVariableGuid, VariableAttributes::BootServiceAccess};
inline constexpr NvVariable DriverManager{u"DriverManager", "C0B4FB05-15E5-4588-9FE9-B3D39C067715"_guid,
                                          VariableAttributes::BootServiceAccess};
inline constexpr NvVariable BootNowCount{u"BootNowCount", "052E6EB0-F240-42C5-8309-45874545C6B4"_guid,
                                         VariableAttributes::BootServiceAccess};

}  // namespace Nv

// Reads every Boot####, Driver#### and Key#### anew, then repairs both orders. While another driver boots (the
// hand-off flow) only the first option of the cached BootOrder is read, and nothing is repaired.
EFI_STATUS CollectLoadOptions();

// The numbers that a stored order (BootOrder, DriverOrder) holds whole, in its order; none without the variable.
std::vector<u16> StoredOrder(const NvVariable& variable);

LoadOptionRecord* FindBootOption(u16 number);
LoadOptionRecord* FindDriverOption(u16 number);

// A legacy option is named by the first device of its group.
StringView GetBootOptionName(const LoadOptionRecord& option);

// The boot menu's entries: the options in list order or in the cached BootOrder's, each legacy group counting its
// devices when expanded. Nothing for a hidden option or an index past the end.
std::optional<StringView> GetBootMenuName(u16 index, bool expandLegacyGroups, bool followBootOrder);
bool IsBootEntryDisabled(u16 index, bool followBootOrder);
bool IsOptionNotInBootOrder(const LoadOptionRecord& option);
u16 ExpandedBootMenuCount();

// What a boot-menu entry stands for: an option, and for a legacy group's device its place in the group.
struct BootMenuEntry {
    LoadOptionRecord* option;
    std::optional<u16> device;
};
std::optional<BootMenuEntry> MapBootMenuIndex(u16 index, bool expandLegacyGroups, bool followBootOrder);

// Every option once: the stored order's active options, the active ones it lacks, then the inactive ones, with
// hidden options behind all visible ones.
EFI_STATUS RepairOrder(LoadOptionList& list);
void MoveHiddenOptionsBack(const LoadOptionList& list, std::span<u16> order);
