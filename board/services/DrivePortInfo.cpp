#include "board/services/DrivePortInfo.h"

#include <array>

#include "core/forms/builder/IfrBuilder.h"
#include "core/support/DeviceNames.h"
#include "core/support/DevicePath.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "uefi/BlockIo.h"
#include "uefi/HiiDatabase.h"

namespace {

constexpr Guid PortDescriptionsPackageListGuid = "3C8E51A4-92D7-4B6F-8E0A-5D17C2F94B36"_guid;

constexpr u8 AhciDevice = 31;
constexpr u8 AhciFunction = 2;
constexpr u8 NotPresent = 0xFF;

// Pair k is records 2k and 2k + 1. A SATA port is matched by its second record's channel, an NVMe slot by its
// first record's slot.
constinit std::array<DrivePortRecord, 14> records{{
    {1, 0, 0, 0, 0},  // M2_1: the first M.2 slot, behind its bridge.
    {NotPresent, 0, 0, 0, 0},
    {0, AhciDevice, AhciFunction, 0, 0x00},  // SATA3_0
    {0, AhciDevice, AhciFunction, 0, 0},
    {0, AhciDevice, AhciFunction, 0, 0x10},  // SATA3_1
    {0, AhciDevice, AhciFunction, 1, 0},
    {0, AhciDevice, AhciFunction, 0, 0x20},  // SATA3_2
    {0, AhciDevice, AhciFunction, 2, 0},
    {0, AhciDevice, AhciFunction, 0, 0x30},  // SATA3_3
    {0, AhciDevice, AhciFunction, 3, 0},
    {2, 0, 0, 0, 0},  // PCIE1: the x4 slot.
    {NotPresent, 0, 0, 0, 0},
    {3, 0, 0, 0, 0},  // M2_2: shared with SATA3_3 by the strap pads.
    {NotPresent, 0, 0, 0, 0},
}};

constexpr DrivePortLabel Label(u8 id, const char* text)
{
    DrivePortLabel label{.labelId = id, .reserved = {}, .descriptionId = 0, .reserved2 = {}, .label = {}};
    for (usize i = 0; text[i] != '\0' && i + 1 < label.label.size(); ++i)
        label.label[i] = text[i];
    return label;
}

constinit std::array<DrivePortLabel, 7> labels{
    Label(1, "M2_1"),    Label(2, "SATA3_0"), Label(3, "SATA3_1"), Label(4, "SATA3_2"),
    Label(5, "SATA3_3"), Label(6, "PCIE1"),   Label(7, "M2_2"),
};

constexpr usize FirstSataPair = 1;
constexpr usize SataPorts = 4;
// The slots that take NVMe disks, in the order in which disks fill them.
constexpr std::array<usize, 3> NvmePairs{0, 6, 5};

// What is attached to each pair, by the disks that the firmware found: a SATA disk by its port on the board's AHCI
// controller, NVMe disks in slot order.
std::array<std::optional<String>, labels.size()> FindAttachedModels()
{
    std::array<std::optional<String>, labels.size()> models;
    usize nvme = 0;
    for (const EfiHandle handle : HandlesWith<EfiBlockIoProtocol>()) {
        const auto* block = FindProtocol<EfiBlockIoProtocol>(handle);
        if (!block || !block->media || block->media->logicalPartition)
            continue;
        const Result<DevicePath> path = DevicePath::OfHandle(handle);
        if (!path)
            continue;
        std::optional<usize> pair;
        const std::optional<PciNode> pci = path->Find<PciNode>();
        if (const auto sata = path->Find<SataNode>();
            sata && pci && pci->device == AhciDevice && pci->function == AhciFunction && sata->hbaPort < SataPorts)
            pair = FirstSataPair + sata->hbaPort;
        else if (path->Contains(NodeKind::Nvme) && nvme < NvmePairs.size())
            pair = NvmePairs[nvme++];
        if (pair && !models[*pair])
            models[*pair] = FindControllerName(handle).value_or(String(u"Unknown Device"));
    }
    return models;
}

}  // namespace

DrivePortInfoProtocol& BoardDrivePorts()
{
    static constinit DrivePortInfoProtocol ports{
        .descriptions = nullptr, .recordCount = records.size(), .records = records.data(), .labels = labels.data()};
    return ports;
}

EFI_STATUS InstallDrivePortInfo()
{
    if (FindProtocol<DrivePortInfoProtocol>())
        return EFI_SUCCESS;
    // The descriptions live in a package of the service's own, as another driver's would: the port, then what is
    // attached to it after a " : ".
    const auto models = FindAttachedModels();
    IfrBuilder descriptions;
    for (usize pair = 0; pair < labels.size(); ++pair) {
        const String name = AsciiToUnicode(FieldText(std::span<const char>(labels[pair].label)));
        const String text = FormatString(u"%s : %s", name, models[pair] ? *models[pair] : String(u"Not Detected"));
        labels[pair].descriptionId = descriptions.Intern(IfrText(std::u16string_view(text)));
    }
    DrivePortInfoProtocol& ports = BoardDrivePorts();
    const auto list = TRY(descriptions.PackageList(PortDescriptionsPackageListGuid));
    TRY(LocateHiiProtocols());
    TRY(Hii().database->NewPackageList(Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list.data()),
                                       nullptr, &ports.descriptions));
    return StatusOf(InstallProtocol(ports));
}
