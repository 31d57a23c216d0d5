#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "core/support/DeviceNames.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/support/Protocols.h"
#include "tests/firmware/Machine.h"
#include "uefi/HiiDatabase.h"

namespace {

constexpr Guid DiskGuid = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid;

DevicePath SataDisk()
{
    return DevicePath()
        .AddNode(AcpiNode{.hid = 0x0A0341D0, .uid = 0})
        .AddNode(PciNode{.function = 2, .device = 0x1F})
        .AddNode(AtapiNode{.secondary = 1, .slave = 0, .lun = 0});
}

HardDriveNode Partition(u32 number, HardDriveNode::SignatureType type)
{
    return {
        .partitionNumber = number, .signature = DiskGuid, .format = HardDriveNode::Format::Gpt, .signatureType = type};
}

TEST(DevicePathText, NamesEachNodeAndSkipsTheAcpiRoot)
{
    EXPECT_EQ(DevicePathToSimpleText(SataDisk()), u"PCI(1F|2)\\ATA(Sec,Ma)\\");
    EXPECT_EQ(DevicePathToSimpleText(DevicePath()), u"");

    struct Case {
        DevicePath path;
        StringView text;
    };
    using enum HardDriveNode::SignatureType;
    const Case cases[] = {
        {DevicePath().AddNode(UsbNode{.parentPort = 0x1A, .interface = 1}), u"USB(1a,1)\\"},
        {DevicePath().AddNode(ScsiNode{.target = 2, .lun = 0x10}), u"SCSI(2,10)\\"},
        {DevicePath().AddNode(Partition(1, Mbr)), u"HD(Part1,Sig8BE4DF61)"},
        {DevicePath().AddNode(Partition(2, Guid)), u"HD(Part2,Sig8be4df61-93ca-11d2-aa0d-00e098032b8c)"},
        {DevicePath().AddNode(Partition(3, None)), u"HD(Part3,MBRType=02,SigType=00)"},
        {DevicePath().AddNode(CdRomNode{.bootEntry = 0x1F}), u"CDROM(Entry1f)\\"},
        {DevicePath().AddNode(NodeKind::MediaVendor, BytesOf(DiskGuid)),
         u"VenMedia(8be4df61-93ca-11d2-aa0d-00e098032b8c)\\"},
        {DevicePath().AddNode(NodeKind::FilePath, TerminatedBytes(String(u"\\EFI\\BOOT"))), u"\\EFI\\BOOT\\"},
        {DevicePath().AddNode(BbsNode{}), u"DevicePath(Type 5, SubType 1)"},
        {DevicePath().AddNode(NodeKind::Nvme, {}), u"DevicePath(Type 3, SubType 17)"},
        // A node too short for its fields is named by its kind alone.
        {DevicePath().AddNode(NodeKind::Pci, std::vector<u8>{2}), u"DevicePath(Type 1, SubType 1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DevicePathToSimpleText(c.path), c.text);
}

TEST(DevicePathText, SeparatesInstancesAndStopsAtAnEndOfEitherForm)
{
    const PciNode pci{.function = 0, .device = 2};
    DevicePath path = DevicePath().AddNode(pci).AddNode(NodeKind::EndOfInstance, {}).AddNode(pci);
    EXPECT_EQ(DevicePathToSimpleText(path), u"PCI(2|0)\\PCI(2|0)\\");

    path.AddNode(static_cast<NodeKind>(0x01FF), {})
        .AddNode(pci)
        .AddNode(static_cast<NodeKind>(0xFFFF), {})
        .AddNode(pci);
    EXPECT_EQ(DevicePathToSimpleText(path), u"PCI(2|0)\\PCI(2|0)\\|PCI(2|0)\\");
}

TEST(DevicePathText, ALongPathIsCutToTheTextLimit)
{
    DevicePath path;
    const String name(200, u'x');
    for (int i = 0; i < 3; ++i)
        path.AddNode(NodeKind::FilePath, TerminatedBytes(name));
    const String text = DevicePathToSimpleText(path);
    EXPECT_EQ(text.size(), 511u);
    EXPECT_EQ(text.substr(0, 202), name + u"\\x");
}

}  // namespace

namespace {

// A machine whose image carries our string package, registered as the entry registers it, in one language.
struct OwnStrings {
    Machine machine;
    std::vector<u8> package;

    explicit OwnStrings(std::string_view language = "en-US")
    {
        std::ifstream file(TORVEX_STRING_PACKAGE_PATH, std::ios::binary);
        package.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        machine.Attach();
        std::vector<u8> code(language.begin(), language.end());
        code.push_back(0);
        machine.Nvram().Write(u"PlatformLang", code);
        EXPECT_EQ(StatusOf(InstallInterface(EfiHiiPackageListProtocol::Id, package.data(), machine.ImageHandle())),
                  EFI_SUCCESS);
        EXPECT_EQ(RegisterOwnStrings(), EFI_SUCCESS);
    }

    ~OwnStrings()
    {
        UnregisterOwnStrings();
        LanguageList().clear();
        SetCurrentLanguage({});
    }

    // The name of a device with that path behind a PCI controller.
    std::optional<String> NameOf(const DevicePath& tail, u16 deviceIndex = 0, Bytes ideTable = {})
    {
        paths.push_back(JoinDevicePaths(DevicePath().AddNode(PciNode{.function = 0, .device = 0x1D}), tail));
        const auto device = InstallInterface(EfiDevicePath::Id, paths.back().Raw());
        EXPECT_TRUE(device);
        return GetDevicePathDeviceText(device.value_or(nullptr), deviceIndex, ideTable);
    }

    std::vector<DevicePath> paths;
};

MacAddressNode Mac(MacAddressNode::InterfaceType type)
{
    MacAddressNode mac{.address = {0x52, 0x54, 0x00, 0x12, 0x34, 0xAB}, .interfaceType = type};
    mac.address[31] = 0xEE;
    return mac;
}

TEST(DeviceText, TheLastMessagingNodeNamesTheDevice)
{
    OwnStrings strings;
    struct Case {
        DevicePath tail;
        StringView name;
    };
    const Case cases[] = {
        {DevicePath().AddNode(FibreChannelNode{.worldWideName = 5, .lun = 2}), u"Fibre Channel 5 LUN 2"},
        {DevicePath().AddNode(ScsiNode{.target = 2, .lun = 1}), u"SCSI 2 LUN 1"},
        {DevicePath().AddNode(UsbNode{.parentPort = 3}).AddNode(LogicalUnitNode{.lun = 1}), u"USB Logical Device 1"},
        {DevicePath().AddNode(UsbNode{.parentPort = 3}).AddNode(NodeKind::FilePath, {}), u"USB 3"},
        {DevicePath().AddNode(UsbClassNode{.deviceClass = 8}), u"USB 8h - Mass Storage Device"},
        {DevicePath().AddNode(UsbClassNode{.deviceClass = 3}), u"USB 3h - Class Device"},
        {DevicePath().AddNode(I2oNode{.tid = 0x1F}), u"I20 (Tid: 1f)"},
        {DevicePath().AddNode(Ipv4Node{.localPort = 68}), u"Network IPv4 Device 68"},
        {DevicePath().AddNode(UartNode{.baudRate = 115200}), u"UART Device (Baud Rate: 115200)"},
        {DevicePath().AddNode(NodeKind::Ieee1394, std::vector<u8>(12)), u"1394 Device"},
        // The address as hex digits, and only the six bytes of an Ethernet address.
        {DevicePath().AddNode(Mac(MacAddressNode::InterfaceType::Ethernet)), u"Mac: 52:54:00:12:34:AB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strings.NameOf(c.tail), c.name);
}

TEST(DeviceText, NamesAreCutToFiftyCharactersAndNeedAMessagingNode)
{
    OwnStrings strings;
    const auto wide = strings.NameOf(DevicePath().AddNode(Mac(static_cast<MacAddressNode::InterfaceType>(6))));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size(), 50u);
    EXPECT_EQ(wide->substr(0, 23), u"Mac: 52:54:00:12:34:AB:");

    EXPECT_EQ(strings.NameOf(DevicePath().AddNode(NodeKind::FilePath, {})), std::nullopt);
    // A node too short for its fields names nothing.
    EXPECT_EQ(strings.NameOf(DevicePath().AddNode(NodeKind::FibreChannel, std::vector<u8>(8))), std::nullopt);
    EXPECT_EQ(GetDevicePathDeviceText(strings.machine.ImageHandle(), 0, {}), std::nullopt);
}

TEST(DeviceText, AnAtapiDeviceIsASataPortWhenItsIdentifyDataSaySo)
{
    OwnStrings strings;
    // Two channels; the secondary slave, device 4, reports SATA capabilities in word 76.
    std::vector<u8> ideTable(2 * 1045, 0);
    const usize word76 = 1045 + 21 + 512 + 76 * 2;
    ideTable[word76] = 0x06;
    const DevicePath secondarySlave = DevicePath().AddNode(AtapiNode{.secondary = 1, .slave = 1});

    EXPECT_EQ(strings.NameOf(secondarySlave, 4, ideTable), u"SATA 3");
    EXPECT_EQ(strings.NameOf(secondarySlave, 3, ideTable), u"Secondary Slave");
    EXPECT_EQ(strings.NameOf(secondarySlave), u"Secondary Slave");
    // A table too short for the device is read no further than it goes.
    EXPECT_EQ(strings.NameOf(secondarySlave, 4, Bytes(ideTable).first(word76 + 1)), u"Secondary Slave");
    ideTable[word76 + 1] = 0xFF;
    ideTable[word76] = 0xFF;
    EXPECT_EQ(strings.NameOf(secondarySlave, 4, ideTable), u"Secondary Slave");
}

TEST(DeviceText, NamesAreInTheCurrentLanguage)
{
    OwnStrings strings("de-DE");
    EXPECT_EQ(strings.NameOf(DevicePath().AddNode(NodeKind::Ieee1394, std::vector<u8>(12))), u"1394-Gerät");
    EXPECT_EQ(strings.NameOf(DevicePath().AddNode(AtapiNode{})), u"Primärer Master");
}

}  // namespace
