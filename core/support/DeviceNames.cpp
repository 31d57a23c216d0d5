#include "core/support/DeviceNames.h"

#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "strings/Devices.h"
#include "uefi/ComponentName.h"
#include "uefi/ComponentName2.h"
#include "uefi/DiskIo.h"

namespace {

constexpr usize SimpleTextLimit = 511;
constexpr usize DeviceTextLimit = 51;  // With the terminator.

// Early firmware set bit 7 of the end type. Such a node that does not end the path prints as a separator.
constexpr NodeType EndWithBit7 = NodeType{0xFF};

// The IDE controller's table: a record for each channel, holding the IDENTIFY data of its two devices.
constexpr usize IdeChannelRecordSize = 1045;
constexpr usize IdentifyDataOffset = 21;
constexpr usize IdentifyDataSize = 512;
constexpr usize SataCapabilitiesWord = 76;

String UnknownNodeText(const DevicePathNode& node)
{
    return FormatString(u"DevicePath(Type %x, SubType %x)", static_cast<u8>(node.Type()), node.Subtype());
}

String HardDriveText(const HardDriveNode& disk)
{
    using enum HardDriveNode::SignatureType;
    switch (disk.signatureType) {
    case Mbr:
        return FormatString(u"HD(Part%d,Sig%08X)", u32{disk.partitionNumber}, u32{disk.signature.data1});
    case Guid:
        return FormatString(u"HD(Part%d,Sig%g)", u32{disk.partitionNumber}, disk.signature);
    default:
        return FormatString(u"HD(Part%d,MBRType=%02x,SigType=%02x)", u32{disk.partitionNumber},
                            static_cast<u8>(disk.format), static_cast<u8>(disk.signatureType));
    }
}

// The text of a node of a known kind, or nothing when it is too short for its fields.
std::optional<String> KnownNodeText(const DevicePathNode& node)
{
    const auto vendor = [&](StringView format) -> std::optional<String> {
        const auto guid = ReadAt<Guid>(node.data);
        return guid ? std::optional(FormatString(format, *guid)) : std::nullopt;
    };
    switch (node.kind) {
    case NodeKind::Pci:
        if (const auto pci = node.As<PciNode>())
            return FormatString(u"PCI(%X|%X)\\", pci->device, pci->function);
        break;
    case NodeKind::PcCard:
        if (const auto socket = ReadAt<u8>(node.data))
            return FormatString(u"Pccard(Socket %x)\\", *socket);
        break;
    case NodeKind::HardwareVendor:
        return vendor(u"VenHw(%g)\\");
    case NodeKind::Atapi:
        if (const auto atapi = node.As<AtapiNode>())
            return FormatString(u"ATA(%s,%s)\\", atapi->secondary ? u"Sec" : u"Pri", atapi->slave ? u"Sl" : u"Ma");
        break;
    case NodeKind::Scsi:
        if (const auto scsi = node.As<ScsiNode>())
            return FormatString(u"SCSI(%x,%x)\\", u16{scsi->target}, u16{scsi->lun});
        break;
    case NodeKind::Usb:
        if (const auto usb = node.As<UsbNode>())
            return FormatString(u"USB(%x,%x)\\", usb->parentPort, usb->interface);
        break;
    case NodeKind::MessagingVendor:
        return vendor(u"VenMsg(%g)\\");
    case NodeKind::HardDrive:
        if (const auto disk = node.As<HardDriveNode>())
            return HardDriveText(*disk);
        break;
    case NodeKind::CdRom:
        if (const auto cd = node.As<CdRomNode>())
            return FormatString(u"CDROM(Entry%x)\\", u32{cd->bootEntry});
        break;
    case NodeKind::MediaVendor:
        return vendor(u"VenMedia(%g)\\");
    case NodeKind::FilePath:
        return StringFromBytes(node.data) + u'\\';
    default:
        break;
    }
    return std::nullopt;
}

String NodeText(const DevicePathNode& node)
{
    if (node.Type() == EndWithBit7)
        return u"|";
    // ACPI nodes are left out, and the next instance follows an instance end without a separator.
    if (node.Type() == NodeType::Acpi || node.Type() == NodeType::End)
        return {};
    return KnownNodeText(node).value_or(UnknownNodeText(node));
}

bool EndsPath(const DevicePathNode& node)
{
    return (node.Type() == NodeType::End || node.Type() == EndWithBit7) && node.Subtype() == 0xFF;
}

bool IsSataDevice(Bytes ideTable, u16 deviceIndex)
{
    if (deviceIndex == 0)
        return false;
    const usize channel = (deviceIndex - 1u) / 2;
    const usize device = (deviceIndex - 1u) % 2;
    const usize offset =
        channel * IdeChannelRecordSize + IdentifyDataOffset + device * IdentifyDataSize + SataCapabilitiesWord * 2;
    const u16 capabilities = ReadAt<u16>(ideTable, offset).value_or(0xFFFF);
    return capabilities != 0xFFFF && (capabilities & 0b110) != 0;
}

// "52:54:00:12:34:56". An Ethernet address fills 6 of the field's 32 bytes; other kinds show the whole field.
std::string MacAddressText(const MacAddressNode& mac)
{
    using enum MacAddressNode::InterfaceType;
    const bool ethernet = mac.interfaceType == Unknown || mac.interfaceType == Ethernet;
    const usize length = ethernet ? 6 : mac.address.size();
    std::string text;
    for (usize i = 0; i < length; ++i)
        text += FormatAsciiString(i == 0 ? "%02X" : ":%02X", mac.address[i]);
    return text;
}

// By value: the fields of packed nodes cannot be bound to references.
template <typename... Args>
String DeviceText(StringId format, Args... arguments)
{
    return FormatString(DeviceTextLimit, LoadHiiString(format), arguments...);
}

std::optional<String> MessagingNodeName(const DevicePathNode& node, u16 deviceIndex, Bytes ideTable)
{
    switch (node.kind) {
    case NodeKind::Atapi:
        if (const auto atapi = node.As<AtapiNode>()) {
            if (IsSataDevice(ideTable, deviceIndex))
                return DeviceText(Str::SataPort, atapi->secondary * 2 + atapi->slave);
            constexpr StringId names[] = {Str::PrimaryMaster, Str::PrimarySlave, Str::SecondaryMaster,
                                          Str::SecondarySlave};
            // A name that is no format: taken as it stands.
            return LoadHiiString(names[(atapi->secondary ? 2 : 0) + (atapi->slave ? 1 : 0)])
                .substr(0, DeviceTextLimit - 1);
        }
        break;
    case NodeKind::Scsi:
        if (const auto scsi = node.As<ScsiNode>())
            return DeviceText(Str::ScsiDevice, scsi->target, scsi->lun);
        break;
    case NodeKind::FibreChannel:
        if (const auto fibre = node.As<FibreChannelNode>())
            return DeviceText(Str::FibreChannelDevice, fibre->worldWideName, fibre->lun);
        break;
    case NodeKind::Ieee1394:
        return DeviceText(Str::Ieee1394Device);
    case NodeKind::Usb:
        if (const auto usb = node.As<UsbNode>())
            return DeviceText(Str::UsbPort, usb->parentPort);
        break;
    case NodeKind::I2o:
        if (const auto i2o = node.As<I2oNode>())
            return DeviceText(Str::I2oDevice, i2o->tid);
        break;
    case NodeKind::InfiniBand:
        if (const auto infiniBand = node.As<InfiniBandNode>())
            return DeviceText(Str::InfiniBandDevice, infiniBand->deviceId);
        break;
    case NodeKind::MessagingVendor:
        return DeviceText(Str::VendorDevice);
    case NodeKind::MacAddress:
        if (const auto mac = node.As<MacAddressNode>())
            return DeviceText(Str::MacDevice, MacAddressText(*mac));
        break;
    case NodeKind::Ipv4:
        if (const auto ip = node.As<Ipv4Node>())
            return DeviceText(Str::Ipv4Device, ip->localPort);
        break;
    case NodeKind::Ipv6:
        if (const auto ip = node.As<Ipv6Node>())
            return DeviceText(Str::Ipv6Device, ip->localPort);
        break;
    case NodeKind::Uart:
        if (const auto uart = node.As<UartNode>())
            return DeviceText(Str::UartDevice, uart->baudRate);
        break;
    case NodeKind::UsbClass:
        if (const auto usb = node.As<UsbClassNode>()) {
            constexpr u8 PhysicalClass = 5;
            constexpr u8 MassStorageClass = 8;
            const StringId format = usb->deviceClass == PhysicalClass      ? Str::UsbPhysicalDevice
                                    : usb->deviceClass == MassStorageClass ? Str::UsbMassStorageDevice
                                                                           : Str::UsbClassDevice;
            return DeviceText(format, usb->deviceClass);
        }
        break;
    case NodeKind::LogicalUnit:
        if (const auto unit = node.As<LogicalUnitNode>())
            return DeviceText(Str::UsbLogicalDevice, unit->lun);
        break;
    case NodeKind::Sata:
        if (const auto sata = node.As<SataNode>())
            return DeviceText(Str::UsbSataDevice, sata->hbaPort);
        break;
    case NodeKind::Iscsi:
        if (const auto iscsi = node.As<IscsiNode>())
            return DeviceText(Str::UsbIscsiDevice, iscsi->lun);
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::optional<String> AskDriverForName(EfiHandle driver, EfiHandle controller, EfiHandle child)
{
    const char16_t* name = nullptr;
    if (auto* names = FindProtocol<EfiComponentName2Protocol>(driver)) {
        for (const char* language : {"en-US", "en"}) {
            if (Succeeded(names->GetControllerName(names, controller, child, language, &name)) && name)
                return String(name);
        }
    }
    if (auto* names = FindProtocol<EfiComponentNameProtocol>(driver)) {
        if (Succeeded(names->GetControllerName(names, controller, child, "eng", &name)) && name)
            return String(name);
    }
    return std::nullopt;
}

// Asks the drivers that manage `controller`, or, with a child, those that made that child. `childFound` tells whether
// any of them has the child at all.
std::optional<String> GetControllerNameFromDrivers(EfiHandle controller, EfiHandle child, bool* childFound = nullptr)
{
    Guid** protocols = nullptr;
    usize protocolCount = 0;
    if (Failed(BootServices().ProtocolsPerHandle(controller, &protocols, &protocolCount)))
        return std::nullopt;
    const auto ownedProtocols = PoolArray<Guid*>::Adopt(protocols, protocolCount);
    // The disk layer's drivers open it on every disk, and their names would hide the disk's own.
    for (const Guid* protocol : ownedProtocols) {
        if (*protocol == EfiDiskIoProtocol::Id)
            continue;
        EfiOpenProtocolInformation* entries = nullptr;
        usize entryCount = 0;
        if (Failed(BootServices().OpenProtocolInformation(controller, protocol, &entries, &entryCount)))
            continue;
        const auto ownedEntries = PoolArray<EfiOpenProtocolInformation>::Adopt(entries, entryCount);
        for (const EfiOpenProtocolInformation& entry : ownedEntries) {
            if (child) {
                if (!Has(entry.attributes, OpenAttributes::ByChildController) || entry.controller != child)
                    continue;
                if (childFound)
                    *childFound = true;
            } else if (!Has(entry.attributes, OpenAttributes::ByDriver)) {
                continue;
            }
            if (auto name = AskDriverForName(entry.agent, controller, child))
                return name;
        }
    }
    return std::nullopt;
}

}  // namespace

String DevicePathToSimpleText(const DevicePath& path)
{
    String text;
    for (const DevicePathNode& node : path.Nodes()) {
        if (EndsPath(node))
            break;
        text += NodeText(node);
        if (text.size() >= SimpleTextLimit) {
            text.resize(SimpleTextLimit);
            break;
        }
    }
    return text;
}

std::optional<String> GetDevicePathDeviceText(EfiHandle controller, u16 deviceIndex, Bytes ideTable)
{
    const auto path = DevicePath::OfHandle(controller);
    if (!path)
        return std::nullopt;
    // The last messaging node is the one closest to the device.
    std::optional<String> name;
    for (const DevicePathNode& node : path->Nodes()) {
        if (node.Type() != NodeType::Messaging)
            continue;
        if (auto text = MessagingNodeName(node, deviceIndex, ideTable))
            name = std::move(text);
    }
    return name;
}

std::optional<String> FindControllerName(EfiHandle controller)
{
    if (auto name = GetControllerNameFromDrivers(controller, nullptr))
        return name;
    // A child, such as a partition or a disk behind a bus, is named by the driver of a parent that made it.
    auto ownPath = DevicePath::OfHandle(controller);
    if (!ownPath)
        return std::nullopt;
    DevicePath path = *std::move(ownPath);
    while (auto parentPath = TrimLastDevicePathNode(path)) {
        const auto parent = LocateDevicePath(EfiDevicePath::Id, *parentPath);
        if (!parent || !parent->remaining.Empty())
            return std::nullopt;
        bool childFound = false;
        auto name = GetControllerNameFromDrivers(parent->handle, controller, &childFound);
        if (childFound)
            return name;
        path = *std::move(parentPath);
    }
    return std::nullopt;
}
