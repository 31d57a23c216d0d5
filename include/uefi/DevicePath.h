// Device paths: the node header and the nodes that the driver looks into.
#pragma once

#include "uefi/Types.h"

// Type and subtype as the two bytes stand in a node, read as one little-endian word.
enum class NodeKind : u16 {
    Pci = 0x0101,
    PcCard = 0x0201,
    MemoryMapped = 0x0301,
    HardwareVendor = 0x0401,
    Acpi = 0x0102,
    Atapi = 0x0103,
    Scsi = 0x0203,
    FibreChannel = 0x0303,
    Ieee1394 = 0x0403,
    Usb = 0x0503,
    I2o = 0x0603,
    InfiniBand = 0x0903,
    MessagingVendor = 0x0A03,
    MacAddress = 0x0B03,
    Ipv4 = 0x0C03,
    Ipv6 = 0x0D03,
    Uart = 0x0E03,
    UsbClass = 0x0F03,
    UsbWwid = 0x1003,
    LogicalUnit = 0x1103,
    Sata = 0x1203,
    Iscsi = 0x1303,
    Nvme = 0x1703,
    HardDrive = 0x0104,
    CdRom = 0x0204,
    MediaVendor = 0x0304,
    FilePath = 0x0404,
    FirmwareFile = 0x0604,
    FirmwareVolume = 0x0704,
    Bbs = 0x0105,
    EndOfInstance = 0x017F,
    End = 0xFF7F,
};

enum class NodeType : u8 { None = 0, Hardware = 1, Acpi = 2, Messaging = 3, Media = 4, Bbs = 5, End = 0x7F };

// The header of every node; a pointer to the first one is the Device Path protocol.
struct [[gnu::packed]] EfiDevicePath {
    static constexpr Guid Id = "09576E91-6D3F-11D2-8E39-00A0C969723B"_guid;

    NodeKind kind;
    u16 length;
};
static_assert(sizeof(EfiDevicePath) == 4);

// What follows the header, for each kind of node.

struct [[gnu::packed]] PciNode {
    static constexpr NodeKind Kind = NodeKind::Pci;
    u8 function;
    u8 device;
};

struct [[gnu::packed]] AcpiNode {
    static constexpr NodeKind Kind = NodeKind::Acpi;
    u32 hid;
    u32 uid;
};

struct [[gnu::packed]] AtapiNode {
    static constexpr NodeKind Kind = NodeKind::Atapi;
    u8 secondary;
    u8 slave;
    u16 lun;
};

struct [[gnu::packed]] ScsiNode {
    static constexpr NodeKind Kind = NodeKind::Scsi;
    u16 target;
    u16 lun;
};

struct [[gnu::packed]] UsbNode {
    static constexpr NodeKind Kind = NodeKind::Usb;
    u8 parentPort;
    u8 interface;
};

struct [[gnu::packed]] UsbClassNode {
    static constexpr NodeKind Kind = NodeKind::UsbClass;
    u16 vendor;
    u16 product;
    u8 deviceClass;
    u8 deviceSubclass;
    u8 deviceProtocol;
};

struct [[gnu::packed]] SataNode {
    static constexpr NodeKind Kind = NodeKind::Sata;
    u16 hbaPort;
    u16 multiplierPort;
    u16 lun;
};

struct [[gnu::packed]] FibreChannelNode {
    static constexpr NodeKind Kind = NodeKind::FibreChannel;
    u32 reserved;
    u64 worldWideName;
    u64 lun;
};
static_assert(sizeof(FibreChannelNode) == 20);

struct [[gnu::packed]] I2oNode {
    static constexpr NodeKind Kind = NodeKind::I2o;
    u32 tid;
};

struct [[gnu::packed]] InfiniBandNode {
    static constexpr NodeKind Kind = NodeKind::InfiniBand;
    u32 resourceFlags;
    std::array<u8, 16> portGid;
    u64 serviceId;
    u64 targetPortId;
    u64 deviceId;
};
static_assert(sizeof(InfiniBandNode) == 44);

struct [[gnu::packed]] MacAddressNode {
    static constexpr NodeKind Kind = NodeKind::MacAddress;
    enum class InterfaceType : u8 { Unknown = 0, Ethernet = 1 };

    std::array<u8, 32> address;  // Padded with zeros behind the interface's own address length.
    InterfaceType interfaceType;
};
static_assert(sizeof(MacAddressNode) == 33);

// The IP nodes as the standard first defined them; newer nodes carry the gateway and subnet behind these fields.
struct [[gnu::packed]] Ipv4Node {
    static constexpr NodeKind Kind = NodeKind::Ipv4;
    std::array<u8, 4> localAddress;
    std::array<u8, 4> remoteAddress;
    u16 localPort;
    u16 remotePort;
    u16 protocol;
    u8 staticAddress;
};
static_assert(sizeof(Ipv4Node) == 15);

struct [[gnu::packed]] Ipv6Node {
    static constexpr NodeKind Kind = NodeKind::Ipv6;
    std::array<u8, 16> localAddress;
    std::array<u8, 16> remoteAddress;
    u16 localPort;
    u16 remotePort;
    u16 protocol;
    u8 addressOrigin;
};
static_assert(sizeof(Ipv6Node) == 39);

struct [[gnu::packed]] UartNode {
    static constexpr NodeKind Kind = NodeKind::Uart;
    u32 reserved;
    u64 baudRate;
    u8 dataBits;
    u8 parity;
    u8 stopBits;
};
static_assert(sizeof(UartNode) == 15);

struct [[gnu::packed]] LogicalUnitNode {
    static constexpr NodeKind Kind = NodeKind::LogicalUnit;
    u8 lun;
};

// The target name follows.
struct [[gnu::packed]] IscsiNode {
    static constexpr NodeKind Kind = NodeKind::Iscsi;
    u16 protocol;
    u16 options;
    u64 lun;
    u16 targetPortalGroup;
};
static_assert(sizeof(IscsiNode) == 14);

struct [[gnu::packed]] HardDriveNode {
    static constexpr NodeKind Kind = NodeKind::HardDrive;
    enum class Format : u8 { Mbr = 1, Gpt = 2 };
    enum class SignatureType : u8 { None = 0, Mbr = 1, Guid = 2 };

    u32 partitionNumber;
    u64 partitionStart;
    u64 partitionSize;
    Guid signature;  // An MBR signature is data1 alone.
    Format format;
    SignatureType signatureType;
};
static_assert(sizeof(HardDriveNode) == 38);

struct [[gnu::packed]] CdRomNode {
    static constexpr NodeKind Kind = NodeKind::CdRom;
    u32 bootEntry;
    u64 partitionStart;
    u64 partitionSize;
};

struct [[gnu::packed]] FirmwareFileNode {
    static constexpr NodeKind Kind = NodeKind::FirmwareFile;
    Guid name;
};

// The kinds of device that a BBS node names.
enum class BbsType : u16 {
    Floppy = 1,
    HardDisk = 2,
    CdRom = 3,
    Pcmcia = 4,
    Usb = 5,
    EmbeddedNetwork = 6,
    BootEntryVector = 0x80,
};

// An ASCII description follows.
struct [[gnu::packed]] BbsNode {
    static constexpr NodeKind Kind = NodeKind::Bbs;
    u16 deviceType;
    u16 statusFlags;
};
