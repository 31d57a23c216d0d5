#include <gtest/gtest.h>

#include "core/support/DevicePath.h"

namespace {

using ByteList = std::vector<u8>;

// ACPI PNP0A03, PCI device 0x1F function 2, ATAPI secondary master, end.
const ByteList SataDisk{
    0x02, 0x01, 0x0C, 0x00, 0xD0, 0x41, 0x03, 0x0A, 0x00, 0x00, 0x00, 0x00,  //
    0x01, 0x01, 0x06, 0x00, 0x02, 0x1F,                                      //
    0x03, 0x01, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00,                          //
    0x7F, 0xFF, 0x04, 0x00,
};

DevicePath Parsed(const ByteList& bytes)
{
    auto path = DevicePath::Parse(bytes);
    EXPECT_TRUE(path.has_value());
    return path.value_or(DevicePath());
}

const EfiDevicePath* RawPath(const ByteList& bytes)
{
    return reinterpret_cast<const EfiDevicePath*>(bytes.data());
}

TEST(DevicePath, ParsesNodesUpToTheEndAndReadsTheirFields)
{
    const DevicePath path = Parsed(SataDisk);
    ASSERT_EQ(path.Nodes().size(), 3u);
    EXPECT_EQ(path.Nodes()[1].Type(), NodeType::Hardware);
    EXPECT_EQ(path.Nodes()[1].Subtype(), 1);
    EXPECT_EQ(path.Find<PciNode>()->device, 0x1F);
    EXPECT_EQ(path.Find<AtapiNode>()->secondary, 1);
    EXPECT_FALSE(path.Find<UsbNode>());
    EXPECT_TRUE(path.Contains(NodeKind::Acpi));
    EXPECT_EQ(path.AsBytes().size(), SataDisk.size());
    EXPECT_FALSE(path.Empty());
    EXPECT_TRUE(DevicePath().Empty());
}

TEST(DevicePath, RefusesPathsThatAreCutOffOrMalformed)
{
    const ByteList zeroLength{0x01, 0x01, 0x00, 0x00, 0x7F, 0xFF, 0x04, 0x00};
    const ByteList pastTheEnd{0x01, 0x01, 0x10, 0x00, 0x02, 0x1F, 0x7F, 0xFF, 0x04, 0x00};
    const ByteList unterminated(SataDisk.begin(), SataDisk.end() - 4);
    const ByteList halfHeader{0x01, 0x01};
    for (const ByteList* bytes : {&zeroLength, &pastTheEnd, &unterminated, &halfHeader})
        EXPECT_EQ(StatusOf(DevicePath::Parse(*bytes)), EFI_COMPROMISED_DATA);

    // A node too short for its fields parses, but yields no fields.
    const DevicePath shortPci = Parsed({0x01, 0x01, 0x05, 0x00, 0x02, 0x7F, 0xFF, 0x04, 0x00});
    EXPECT_FALSE(shortPci.Find<PciNode>());
}

TEST(DevicePath, CountsBytesUntilTheEndOrANodeThatCannotBeStepped)
{
    EXPECT_EQ(GetDevicePathByteCount(RawPath({0x01, 0x01, 0x06, 0x00, 0x02, 0x1F, 0x7F, 0xFF, 0x04, 0x00})), 10u);
    EXPECT_EQ(GetDevicePathByteCount(nullptr), 0u);
    // Neither a zero length nor type 0 may stall the walk; the bytes before them count, with no end node.
    EXPECT_EQ(GetDevicePathByteCount(RawPath({0x01, 0x01, 0x06, 0x00, 0x02, 0x1F, 0x03, 0x05, 0x00, 0x00})), 6u);
    EXPECT_EQ(GetDevicePathByteCount(RawPath({0x00, 0x01, 0x06, 0x00, 0x02, 0x1F})), 0u);

    // A clone of such a path is closed with an end node.
    const DevicePath clone = DevicePath::Clone(RawPath({0x01, 0x01, 0x06, 0x00, 0x02, 0x1F, 0x03, 0x05, 0x00, 0x00}));
    EXPECT_EQ(clone.AsBytes().size(), 10u);
    EXPECT_EQ(clone.Find<PciNode>()->device, 0x1F);
    EXPECT_EQ(DevicePath::Clone(RawPath(SataDisk)), Parsed(SataDisk));
    EXPECT_TRUE(DevicePath::Clone(nullptr).Empty());
}

TEST(DevicePath, AddsJoinsAndTrimsNodes)
{
    const DevicePath disk = Parsed(SataDisk);
    const DevicePath usb = DevicePath().AddNode(UsbNode{.parentPort = 3, .interface = 0});
    EXPECT_EQ(usb.AsBytes().size(), 10u);
    EXPECT_EQ(usb.Find<UsbNode>()->parentPort, 3);

    const DevicePath joined = JoinDevicePaths(disk, usb);
    EXPECT_EQ(joined.Nodes().size(), 4u);
    EXPECT_TRUE(joined.StartsWith(disk));
    EXPECT_FALSE(disk.StartsWith(joined));
    EXPECT_TRUE(disk.StartsWith(DevicePath()));
    EXPECT_EQ(JoinDevicePaths(DevicePath(), usb), usb);
    EXPECT_EQ(JoinDevicePaths(usb, DevicePath()), usb);

    EXPECT_EQ(TrimLastDevicePathNode(joined), disk);
    EXPECT_EQ(TrimLastDevicePathNode(usb), std::nullopt);
    EXPECT_EQ(TrimLastDevicePathNode(DevicePath()), std::nullopt);
}

TEST(DevicePath, TrimmingEndsAtTheFirstInstance)
{
    ByteList twoInstances(SataDisk.begin(), SataDisk.end() - 4);
    twoInstances.insert(twoInstances.end(), {0x7F, 0x01, 0x04, 0x00, 0x01, 0x01, 0x06, 0x00, 0x00, 0x02});
    twoInstances.insert(twoInstances.end(), {0x7F, 0xFF, 0x04, 0x00});
    const auto trimmed = TrimLastDevicePathNode(Parsed(twoInstances));
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->Nodes().size(), 2u);
    EXPECT_TRUE(Parsed(SataDisk).StartsWith(*trimmed));
}

TEST(DevicePath, AFilePathHoldsTheNameWithItsTerminator)
{
    const DevicePath file = BuildFileDevicePath(nullptr, u"\\EFI\\BOOT");
    ASSERT_EQ(file.Nodes().size(), 1u);
    const DevicePathNode node = file.Nodes()[0];
    EXPECT_EQ(node.kind, NodeKind::FilePath);
    EXPECT_EQ(node.data.size(), 20u);
    EXPECT_EQ(StringFromBytes(node.data), u"\\EFI\\BOOT");
    EXPECT_EQ(GetDevicePathByteCount(file.Raw()), 28u);
}

}  // namespace
