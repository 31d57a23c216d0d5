#include "post/hooks/DriveSlots.h"

#include <cstring>
#include <memory>

#include "core/support/DeviceNames.h"
#include "core/support/Format.h"
#include "core/support/Protocols.h"
#include "post/BootOptions.h"
#include "post/Launcher.h"
#include "runtime/Hardware.h"
#include "uefi/BlockIo.h"
#include "uefi/DiskInfo.h"
#include "uefi/FirmwareVolume2.h"
#include "uefi/PciIo.h"
#include "uefi/SimpleFileSystem.h"

namespace {

constexpr std::string_view SlotTableSignature = "$PCIDATA";
constexpr u8 NoSlot = 0xFF;
constexpr u8 SharedSlotPair = 6;
constexpr u8 FirstSlotPair = 0;
constexpr u32 BridgeSecondaryBus = 0x19;
constexpr usize ModelLimit = 100;

enum class DiskPathRule { Atapi, Nvme, Other };

// The slot table and where its records start, at the signature.
struct SlotTable {
    Buffer data;
    usize first = 0;
};

bool PadHigh(u64 pad)
{
    return (Hardware::ReadMemory<u32>(pad) & 0x2) != 0;
}

// Read at each use: it is small, and nothing of it stays on the pool.
Result<SlotTable> ReadSlotTable()
{
    Buffer data = TRY(ReadFvFileSection(PciSlotTableFile, &PciSlotTableSection));
    if (data.empty())
        return Error(EFI_INVALID_PARAMETER);
    if (data.size() <= SlotTableSignature.size())
        return Error(EFI_NOT_FOUND);
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    const usize at = text.find(SlotTableSignature);
    if (at == std::string_view::npos)
        return Error(EFI_NOT_FOUND);
    return SlotTable{std::move(data), at};
}

struct PciLocation {
    usize bus;
    usize device;
    usize function;
};

std::optional<PciLocation> LocationOf(EfiPciIoProtocol* pci)
{
    usize segment = 0;
    PciLocation location{};
    if (!pci || Failed(pci->GetLocation(pci, &segment, &location.bus, &location.device, &location.function)))
        return std::nullopt;
    return location;
}

std::optional<std::string_view> LabelOfPair(const DrivePortInfoProtocol& ports, u8 pair)
{
    const u8 id = ports.labels[pair].labelId;
    if (id == NoSlot)
        return std::nullopt;
    for (u8 k = 0; k < ports.recordCount / 2; ++k) {
        const DrivePortLabel& label = ports.labels[k];
        if (label.labelId == id) {
            const std::string_view text(label.label.data(), label.label.size());
            return text.substr(0, text.find('\0'));
        }
    }
    return std::nullopt;
}

}  // namespace

void ApplySlotStrapOverrides(u8 pair, DrivePortRecord& first, DrivePortRecord& second)
{
    if (pair == SharedSlotPair && !PadHigh(SlotStrapPadA)) {
        if (PadHigh(SlotStrapPadB)) {
            first = {0, 23, 0, 240, 0};
            second = {0, 23, 0, 0, 240};
        } else {
            first = {12, 0, 0, 240, 0};
            second = {12, 0, 0, 0, 240};
        }
    } else if (pair == FirstSlotPair && !PadHigh(SlotStrapPadA) && PadHigh(SlotStrapPadB)) {
        first.slotId = NoSlot;
        second.slotId = NoSlot;
    }
}

Result<u8> GetSlotBusNumber(u8 slotId)
{
    if (slotId == 0)
        return u8{0};
    auto handles = TRY(LocateHandles(EfiPciIoProtocol::Id));
    const SlotTable table = TRY(ReadSlotTable());
    // The bus of a slot is the secondary bus of the bridge in front of it.
    const Bytes records = table.data.AsBytes().subspan(table.first + SlotTableSignature.size());
    for (usize at = 0; at + sizeof(PciSlotRecord) <= records.size(); at += sizeof(PciSlotRecord)) {
        PciSlotRecord record{};
        std::memcpy(&record, records.data() + at, sizeof(record));
        if (record.slotId != slotId)
            continue;
        for (const EfiHandle handle : handles) {
            auto* pci = FindProtocol<EfiPciIoProtocol>(handle);
            const auto location = LocationOf(pci);
            if (!location || location->bus != record.bridgeBus || location->device != record.bridgeDevice ||
                location->function != record.bridgeFunction)
                continue;
            u8 bus = 0;
            if (Succeeded(pci->Pci.Read(pci, PciIoWidth::Uint8, BridgeSecondaryBus, 1, &bus)) && bus != 0 &&
                bus != 0xFF)
                return bus;
        }
    }
    return Error(EFI_NOT_FOUND);
}

std::optional<std::string_view> GetDriveSlotName(EfiHandle disk)
{
    auto* ports = FindProtocol<DrivePortInfoProtocol>();
    const auto path = DevicePath::OfHandle(disk);
    if (!ports || !ports->records || !ports->labels || !path)
        return std::nullopt;
    const auto controller = LocateDevicePath(EfiPciIoProtocol::Id, *path);
    if (!controller)
        return std::nullopt;
    const auto location = LocationOf(FindProtocol<EfiPciIoProtocol>(controller->handle));
    if (!location)
        return std::nullopt;
    // Only the port rules compare the IDE channel and device: an NVMe disk's driver has none to give, and its slot is
    // found by the controller's location alone.
    auto* info = FindProtocol<EfiDiskInfoProtocol>(disk);
    u32 channel = 0;
    u32 device = 0;
    const bool onChannel = info && info->WhichIde && Succeeded(info->WhichIde(info, &channel, &device));
    DiskPathRule rule = DiskPathRule::Other;
    for (const DevicePathNode& node : path->Nodes()) {
        if (node.Type() != NodeType::Messaging)
            continue;
        rule = node.kind == NodeKind::Atapi  ? DiskPathRule::Atapi
               : node.kind == NodeKind::Nvme ? DiskPathRule::Nvme
                                             : DiskPathRule::Other;
    }
    if (rule != DiskPathRule::Nvme && !onChannel)
        return std::nullopt;
    for (u8 pair = 0; pair < ports->recordCount / 2; ++pair) {
        // The service's records stay as they are: the overrides are this boot's reading of the pads.
        DrivePortRecord first = ports->records[2 * pair];
        DrivePortRecord second = ports->records[2 * pair + 1];
        ApplySlotStrapOverrides(pair, first, second);
        const auto firstBus = GetSlotBusNumber(first.slotId);
        if (!firstBus)
            continue;
        if (*firstBus == location->bus && first.pciDevice == location->device &&
            first.pciFunction == location->function) {
            if (rule == DiskPathRule::Atapi) {
                if (first.portCode == channel * 16 + device)
                    return LabelOfPair(*ports, pair);
                continue;
            }
            if (rule == DiskPathRule::Nvme)
                return LabelOfPair(*ports, pair);
        }
        if (!onChannel)
            continue;
        const auto secondBus = GetSlotBusNumber(second.slotId);
        if (!secondBus)
            continue;
        if (*secondBus == location->bus && second.pciDevice == location->device &&
            second.pciFunction == location->function && second.channel == channel)
            return LabelOfPair(*ports, pair);
    }
    return std::nullopt;
}

Result<Buffer> ReadFvFileSection(const Guid& file, const Guid* sectionGuid)
{
    const auto volumes = TRY(LocateHandles(EfiFirmwareVolume2Protocol::Id));
    for (const EfiHandle handle : volumes) {
        auto* volume = FindProtocol<EfiFirmwareVolume2Protocol>(handle);
        if (!volume)
            continue;
        for (usize instance = 0;; ++instance) {
            void* data = nullptr;
            usize size = 0;
            u32 authentication = 0;
            const auto read = [&](SectionType type) {
                return volume->ReadSection(volume, &file, type, instance, &data, &size, &authentication);
            };
            EFI_STATUS status = read(sectionGuid ? SectionType::FreeformSubtypeGuid : SectionType::Raw);
            if (Failed(status) && !sectionGuid)
                status = read(SectionType::Pe32);
            if (Failed(status))
                break;
            Buffer section = Buffer::Adopt(static_cast<u8*>(data), size);
            if (!sectionGuid)
                return section;
            if (section.size() >= sizeof(Guid) && std::memcmp(section.data(), sectionGuid, sizeof(Guid)) == 0)
                return Buffer::CopyOf(section.AsBytes().subspan(sizeof(Guid)));
        }
    }
    return Error(EFI_NOT_FOUND);
}

EfiHandle GetWholeDiskHandle(EfiHandle handle)
{
    const auto* block = FindProtocol<EfiBlockIoProtocol>(handle);
    if (!block || !block->media || !block->media->logicalPartition)
        return handle;
    auto path = DevicePath::OfHandle(handle);
    if (!path)
        return handle;
    std::optional<DevicePath> shorter = TrimLastDevicePathNode(*path);
    while (shorter) {
        const auto located = LocateDevicePath(EfiBlockIoProtocol::Id, *shorter);
        if (!located)
            return handle;
        const auto* whole = FindProtocol<EfiBlockIoProtocol>(located->handle);
        if (whole && whole->media && !whole->media->logicalPartition)
            return located->handle;
        shorter = TrimLastDevicePathNode(*shorter);
    }
    return handle;
}

std::optional<String> BuildDiskOptionName(const DevicePath& path, StringView description)
{
    // A partition that no disk holds any more is as absent as a file system that cannot be found on it.
    const auto full = ExpandShortFormHdPath(path);
    if (!full || !LocateDevicePath(EfiSimpleFileSystemProtocol::Id, *full))
        return FormatString(u"%s (Drive not present)", description);
    const auto partition = LocateDevicePath(EfiBlockIoProtocol::Id, *full);
    if (!partition)
        return std::nullopt;
    const EfiHandle disk = GetWholeDiskHandle(partition->handle);
    if (disk == partition->handle)
        return std::nullopt;
    String model = FormatString(ModelLimit, u"%s", FindControllerName(disk).value_or(String()));
    while (!model.empty() && model.back() == u' ')
        model.pop_back();
    if (const auto label = GetDriveSlotName(disk))
        return FormatString(u"%s (%a: %s)", description, *label, model);
    if (!model.empty())
        return FormatString(u"%s (%s)", description, model);
    return String(description);
}

void RenameDiskBootOptions()
{
    for (LoadOptionRecord& option : BootOptionList().Options()) {
        const auto path = DevicePath::Parse(Bytes(option.devicePath));
        if (!path)
            continue;
        const auto nodes = path->Nodes();
        if (nodes.empty() || nodes.front().kind != NodeKind::HardDrive)
            continue;
        if (auto name = BuildDiskOptionName(*path, option.description))
            option.description = *std::move(name);
    }
}
