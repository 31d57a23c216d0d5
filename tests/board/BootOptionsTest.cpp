#include <gtest/gtest.h>

#include "board/BootOptions.h"
#include "tests/firmware/Machine.h"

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

// A hotkey record: its flags, the CRC of its option, and the number of the Boot#### option that it starts.
std::vector<u8> KeyFor(u16 option)
{
    return {0x00, 0x00, 0x00, 0x40, 0x12, 0x34, 0x56, 0x78, static_cast<u8>(option), static_cast<u8>(option >> 8),
            0x0C, 0x00, 0x00, 0x00};
}

std::vector<u8> Order(std::initializer_list<u16> numbers)
{
    std::vector<u8> bytes;
    for (const u16 number : numbers)
        bytes.insert(bytes.end(), {static_cast<u8>(number), static_cast<u8>(number >> 8)});
    return bytes;
}

TEST(BootOptions, TheFirmwaresOptionsAndTheirHotkeysGoAndTheUsersStayInTheirOrder)
{
    Machine machine;
    machine.Attach();
    hosted::Nvram& nvram = machine.Nvram();
    DevicePath disk;
    disk.AddNode(SataNode{.hbaPort = 1, .multiplierPort = 0xFFFF});
    nvram.Write(u"Boot0000", FirmwareMenuOption);
    nvram.Write(u"Boot0003", BuildLoadOption({1, u"Windows Boot Manager", disk}));
    nvram.Write(u"Boot0004", BuildLoadOption({1, u"Linux", disk}));
    nvram.Write(u"Boot0005", std::vector<u8>{1, 0, 0});  // Cut short: nothing could boot it.
    nvram.Write(u"Key0000", KeyFor(0));
    nvram.Write(u"Key0001", KeyFor(4));
    nvram.Write(u"BootOrder", Order({4, 0, 5, 3}));
    nvram.Write(u"BootNext", Order({0}));

    ASSERT_EQ(RemoveFirmwareOptions(), EFI_SUCCESS);
    for (const char16_t* gone : {u"Boot0000", u"Boot0005", u"Key0000", u"BootNext"})
        EXPECT_FALSE(nvram.Read(gone)) << UnicodeToAscii(gone);
    EXPECT_TRUE(nvram.Read(u"Boot0003"));
    EXPECT_TRUE(nvram.Read(u"Boot0004"));
    EXPECT_EQ(nvram.Read(u"Key0001"), KeyFor(4));
    EXPECT_EQ(nvram.Read(u"BootOrder"), Order({4, 3}));
}

TEST(BootOptions, ADiskWithTheRemovableMediaLoaderGetsAShortFormOptionOnce)
{
    Machine machine;
    machine.AddDisk().Write(u"\\EFI\\BOOT\\BOOTX64.EFI", std::vector<u8>{'M', 'Z'});
    machine.Attach();
    ASSERT_EQ(AddOptionsForDisks(), EFI_SUCCESS);
    const auto stored = machine.Nvram().Read(u"Boot0000");
    ASSERT_TRUE(stored);
    const auto option = ParseLoadOption(*stored);
    ASSERT_TRUE(option);
    const auto nodes = option->path.Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].kind, NodeKind::HardDrive) << "the partition alone, wherever its disk is attached";
    EXPECT_EQ(nodes[1].kind, NodeKind::FilePath);
    EXPECT_FALSE(option->description.empty());

    ASSERT_EQ(AddOptionsForDisks(), EFI_SUCCESS);
    EXPECT_FALSE(machine.Nvram().Read(u"Boot0001")) << "made once";
}

}  // namespace
