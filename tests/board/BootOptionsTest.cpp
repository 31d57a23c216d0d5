#include <gtest/gtest.h>

#include "board/BootOptions.h"

namespace {

// The stock firmware's option for its own menu, as it stores it: a file of one of its volumes.
constexpr u8 FirmwareMenuOption[] = {
    0x09, 0x01, 0x00, 0x00, 0x2C, 0x00, 'U',  0x00, 'i',  0x00, 'A',  0x00, 'p',  0x00, 'p',  0x00,
    0x00, 0x00, 0x04, 0x07, 0x14, 0x00, 0xC9, 0xBD, 0xB8, 0x7C, 0xEB, 0xF8, 0x34, 0x4F, 0xAA, 0xEA,
    0x3E, 0xE4, 0xAF, 0x65, 0x16, 0xA1, 0x04, 0x06, 0x14, 0x00, 0x21, 0xAA, 0x2C, 0x46, 0x14, 0x76,
    0x03, 0x45, 0x83, 0x6E, 0x8A, 0xB6, 0xF4, 0x66, 0x23, 0x31, 0x7F, 0xFF, 0x04, 0x00,
};

TEST(BootOptions, TheFirmwaresMenuOptionPointsIntoTheFirmware)
{
    const auto option = ParseLoadOption(FirmwareMenuOption);
    ASSERT_TRUE(option);
    EXPECT_EQ(option->attributes, 0x109u);
    EXPECT_EQ(option->description, u"UiApp");
    EXPECT_TRUE(PointsIntoFirmware(option->path));
}

TEST(BootOptions, ADiskOptionIsStoredAsTheStandardRecordAndReadBack)
{
    DevicePath path;
    path.AddNode(SataNode{.hbaPort = 0, .multiplierPort = 0xFFFF});
    path.AddNode(NodeKind::FilePath, TerminatedBytes(String(u"\\EFI\\BOOT\\BOOTX64.EFI")));
    const LoadOption disk{1, u"SATA disk 0", path};

    const std::vector<u8> stored = BuildLoadOption(disk);
    const usize pathSize = path.AsBytes().size();
    ASSERT_EQ(stored.size(), 4 + 2 + sizeof(u"SATA disk 0") + pathSize);
    EXPECT_EQ(stored[4] | stored[5] << 8, static_cast<int>(pathSize));

    const auto read = ParseLoadOption(stored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->attributes, 1u);
    EXPECT_EQ(read->description, disk.description);
    EXPECT_EQ(read->path, path);
    EXPECT_FALSE(PointsIntoFirmware(read->path));
}

TEST(BootOptions, AnOptionCutShortIsRejected)
{
    for (const usize size : {usize{3}, usize{10}, sizeof(FirmwareMenuOption) - 1})
        EXPECT_EQ(StatusOf(ParseLoadOption(Bytes(FirmwareMenuOption).first(size))), EFI_COMPROMISED_DATA) << size;
}

}  // namespace
