// The board's labels of the ports and slots that disks are connected to (a SATA port, an M.2 or PCIe slot), from the
// platform's drive-port description and the firmware's slot table; and the names of the UEFI disk boot options that
// carry them, made once before the first setup or boot-menu screen.
#pragma once

#include <optional>
#include <string_view>

#include "core/support/DevicePath.h"
#include "core/support/Pool.h"
#include "core/support/Strings.h"
#include "platform/DrivePortInfo.h"

// The firmware's slot table: a "$PCIDATA" signature and records of 345 bytes, each naming a slot by its id and by
// the PCI location of the bridge in front of it, whose secondary bus is the slot's bus.
inline constexpr Guid PciSlotTableFile = "7B9A0A12-42F8-4D4C-82B6-32F0CA1953F4"_guid;
inline constexpr Guid PciSlotTableSection = "9BEC7109-6D7A-413A-8E4B-019CED0503E1"_guid;

struct [[gnu::packed]] PciSlotRecord {
    u8 bridgeBus;
    u8 bridgeDevice;
    u8 bridgeFunction;
    u8 reserved3[37];
    u8 slotId;
    u8 reserved41[304];
};
static_assert(sizeof(PciSlotRecord) == 345 && offsetof(PciSlotRecord, slotId) == 40);

// The strap pads that route a shared slot to one of its users; bit 1 is the pad's level.
inline constexpr u64 SlotStrapPadA = 0xFDAE0458;
inline constexpr u64 SlotStrapPadB = 0xFDAE0580;

// The label of the port or slot of the disk, or nothing.
std::optional<std::string_view> GetDriveSlotName(EfiHandle disk);
// Pairs 0 and 6 follow the strap pads: a slot that the pads give to another device is not where the records say.
void ApplySlotStrapOverrides(u8 pair, DrivePortRecord& first, DrivePortRecord& second);
Result<u8> GetSlotBusNumber(u8 slotId);
// A section of a firmware-volume file: a raw (or PE32) one, or the freeform section behind `sectionGuid`.
Result<Buffer> ReadFvFileSection(const Guid& file, const Guid* sectionGuid);

void RenameDiskBootOptions();
// The option's name with its disk's slot label and model, or with " (Drive not present)"; nothing to change it to.
std::optional<String> BuildDiskOptionName(const DevicePath& path, StringView description);
// The whole disk of a partition, or the handle itself.
EfiHandle GetWholeDiskHandle(EfiHandle handle);
