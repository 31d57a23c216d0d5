// The legacy device groups: LegacyDevOrder kept consistent with BootOrder and the compatibility module's BBS table,
// and each legacy option's group with its devices' names attached to its record. A legacy option names a device type;
// the devices of that type stand in one group of LegacyDevOrder, in the user's order, each with a disabled flag.
#pragma once

#include "core/support/Pool.h"
#include "core/variables/LoadOptions.h"
#include "uefi/LegacyBios.h"

namespace Nv {

inline constexpr NvVariable LegacyDev{u"LegacyDev", "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid,
                                      VariableAttributes::BootServiceAccess};
inline constexpr NvVariable LegacyGroup{u"LegacyGroup", "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid,
                                        VariableAttributes::BootServiceAccess};

}  // namespace Nv

// The records of the CSM's HDD information: one per IDE channel, with the IDENTIFY data of both of its devices.
inline constexpr usize HddInfoRecordSize = 1045;

// The BBS table and HDD information as the compatibility module reports them. EFI_NOT_FOUND without it.
struct BbsInfo {
    EfiLegacyBiosProtocol* bios;
    std::span<BbsTableEntry> entries;
    Bytes hddInfo;
};
Result<BbsInfo> GetBbsInfo();

// The EFI handle that the compatibility module keeps in an entry.
EfiHandle BbsDeviceHandle(const BbsTableEntry& entry);

// Rebuilds LegacyDevOrder and BootOrder from the stored variables and the BBS table: each legacy option of BootOrder
// takes the first group of its device type that belongs to it, devices that the user did not disable are enabled
// again and the disabled ones go behind the others; a legacy option without a group leaves BootOrder. Writes the
// count of groups to LegacyDev. Nothing without a compatibility module; nothing is written for a damaged order.
void RebuildLegacyDevOrderFromBbs();

// The cached order anew from `source` (the loaded defaults), in BootOrder's order, with the records' group offsets.
// Signals LegacyOrderChangedEvent when the result is not what is stored.
void RebuildLegacyDevOrder(Buffer& current, Bytes source);

// Whether a group whose first device has that handle belongs to the option.
bool IsLegacyGroupOfOption(const LoadOptionRecord& option, u32 groupType, EfiHandle device);
// A device without a handle or device path counts as disabled.
bool IsDeviceInDisabledDevs(const BbsTableEntry& entry);

// The display name of an entry without a description of its own: its controller's device text and its type, at most
// 50 characters.
String FormatBbsDeviceName(const BbsTableEntry& entry, u16 bbsIndex, Bytes hddInfo);
// The name under which a legacy group lists the device.
String FormatLegacyDeviceName(const BbsTableEntry& entry, u16 bbsIndex, Bytes hddInfo);
