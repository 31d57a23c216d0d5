// The boot order, the driver order and the device order of the legacy groups as setup edits them: one question per
// entry, where one chosen entry rearranges the whole order, and the writing of the orders and their load options
// when setup saves.
#pragma once

#include <optional>

#include "core/support/Pool.h"
#include "core/variables/LoadOptions.h"

inline constexpr Guid LegacyOrderVariableGuid = "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid;
inline constexpr Guid BootManagerVariableGuid = "B4909CF3-7B93-4751-9BD8-5BA8220B9BB2"_guid;
inline constexpr Guid LegacyOrderChangedEvent = "1B6BC809-C986-4937-934F-1EA58622FE50"_guid;

namespace Nv {

inline constexpr NvVariable LegacyDevOrder{u"LegacyDevOrder", LegacyOrderVariableGuid};
inline constexpr NvVariable DisabledDevs{u"DisabledDevs", BootManagerVariableGuid,
                                         VariableAttributes::StoredForFirmware};

}  // namespace Nv

// A group of LegacyDevOrder: its device type, and a length that counts itself and the indices behind it.
struct [[gnu::packed]] LegacyGroupHead {
    u32 deviceType;
    u16 length;
};
static_assert(sizeof(LegacyGroupHead) == 6);

inline constexpr u16 DisabledBbsIndex = 0xFF00;

// The whole new order for a write of `chosen` into the entry at byte `offset` of the cached order. The order is fitted
// to the option list first.
Result<Buffer> SetBootOrderEntry(u16 chosen, u32 offset, Bytes cachedOrder);
Result<Buffer> SetDriverOrderEntry(u16 chosen, u32 offset, Bytes cachedOrder);
// The same for an entry of the selected legacy group.
Result<Buffer> SetLegacyOrderEntry(u16 chosen, u32 offset, Bytes cachedOrder);

// An order of exactly one entry per option of the list: its entries that name an option, once each, then the options
// that it lacks, in list order. Options that are switched off stand as the list's disabled marker.
Result<Buffer> FitOrder(Bytes order, const LoadOptionList& list);
// The same for the cached order, whose markers already say which options are switched off: an option that the user
// switched on stays on, whatever its record said when setup started. Only the options that it lacks are marked.
Result<Buffer> FitOrderEntries(Bytes order, const LoadOptionList& list);
// Puts the list's disabled marker in place of every option that is neither active nor hidden.
void MarkDisabledOptions(MutableBytes order, const LoadOptionList& list);
// Puts the boot disabled marker in place of every device that LegacyDevOrder stores as disabled.
void MarkDisabledDevices(MutableBytes legacyOrder);

// The legacy option whose group the legacy order page edits.
LoadOptionRecord* SelectedLegacyOption();
void SelectLegacyOption(const LoadOptionRecord* option);

// The BBS index that the entry before or after the question's entry holds, for moving it.
u16 GetLegacyOrderNeighbour(u32 questionOffset, bool previous);
// The name that the option's group shows: the device that leads it, or the option's own description.
std::optional<String> GetLegacyGroupName(const LoadOptionRecord& option);

// Rebuilding a cached LegacyDevOrder from another order (the loaded defaults) needs the compatibility module's
// devices, which only the boot manager knows: it installs its side when the driver starts. Until then the cached
// order stays as it is.
using LegacyOrderRebuild = void (*)(Buffer& current, Bytes source);
void SetLegacyOrderRebuild(LegacyOrderRebuild rebuild);
void RebuildCachedLegacyOrder(Buffer& current, Bytes source);

// The save steps of the three orders. Each reports a write that failed, of an order or a load option that changed.
EFI_STATUS SaveBootOrder(Bytes cachedOrder);
EFI_STATUS SaveDriverOrder(Bytes cachedOrder);
// Also takes the rearranged groups into the cached value.
EFI_STATUS SaveLegacyDevOrder(Buffer& cachedOrder);
