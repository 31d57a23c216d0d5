#include <gtest/gtest.h>

#include "core/support/DeviceNames.h"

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
