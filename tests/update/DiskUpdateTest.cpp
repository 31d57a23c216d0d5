#include <gtest/gtest.h>

#include "tests/firmware-tests/VolumeBuilder.h"
#include "tests/update/UpdateMachine.h"
#include "update/disk/DiskImageList.h"

namespace {

using namespace update_tests;
namespace img = update_images;
namespace k = hosted::keys;

// A stick and a system disk with images of every kind: some pass the tests, most do not.
struct ImagesOnDisks : UpdateMachine {
    std::vector<u8> newest = img::Rom({.minor = 40}, 0x11);
    std::vector<u8> current = img::Rom({.minor = 30}, 0x22);

    ImagesOnDisks()
    {
        stick.Write(u"\\K3390P130.ROM", current);
        stick.Write(u"\\q58trxP140.BIN", img::Packed(newest));  // The name's case does not matter.
        stick.Write(u"\\FW\\K3390P110.CAP", img::Capsule(img::Rom({.minor = 10}, 0x33)));  // A downgrade.
        stick.Write(u"\\K3390P130B.ROM", img::Rom({.minor = 30}, 0x44));  // Found after the first of its version.
        stick.Write(u"\\OTHERP150.ROM", img::Rom({.minor = 50}));         // Not the board's name.
        stick.Write(u"\\K3390X150.ROM", img::Rom({.minor = 50}, 0x5A, "OTHERBRD"));
        stick.Write(u"\\K3390P160.ROM", img::Rom({.minor = 60, .requiredMajor = 2}));
        stick.Write(u"\\K3390SHORT.ROM", std::vector<u8>(FlashSize - 1, 0xFF));
        auto badTrailer = img::Packed(img::Rom({.minor = 70}));
        badTrailer.back() += 1;
        stick.Write(u"\\K3390P170.BIN", badTrailer);
        disk.Write(u"\\K3390P120.ROM", img::Rom({.minor = 20}, 0x55));
        disk.Write(u"\\FW\\K3390P190.ROM", img::Rom({.minor = 90}));  // Fixed disks are searched in the root only.
    }

    std::vector<std::u16string> Listed() const
    {
        std::vector<std::u16string> names;
        const DiskImageList& list = DiskImages();
        for (u16 place = 0; place < list.Count(); ++place)
            names.push_back(list.AtPlace(place).displayName);
        return names;
    }

    void OpenTheList()
    {
        Boot();
        Press({k::F6});
        machine.Advance(6s);
    }
};

TEST(DiskUpdate, F6ListsTheBoardsImagesThatTheRunningFirmwareMayTakeNewestFirst)
{
    ImagesOnDisks board;
    board.OpenTheList();
    const std::vector<std::u16string> expected{
        u"\\q58trxP140.BIN (P1.40)", u"\\K3390P130.ROM (P1.30)",     u"\\K3390P130B.ROM (P1.30)",
        u"\\K3390P120.ROM (P1.20)",  u"\\FW\\K3390P110.CAP (P1.10)",
    };
    // The stick is searched before the system disk or after it, as the firmware lists them; the order of the
    // versions and of equal versions holds either way.
    auto listed = board.Listed();
    EXPECT_EQ(listed, expected);
    EXPECT_FALSE(board.machine.WasReset());
}

TEST(DiskUpdate, NoReturnsToTheListAndYesProgramsTheImageAndResets)
{
    ImagesOnDisks board;
    const auto before = board.Flash();
    board.OpenTheList();
    ASSERT_EQ(DiskImages().Count(), 5u);
    board.Press({k::Enter});
    EXPECT_EQ(board.Message(), u"Do you want to update UEFI to \\q58trxP140.BIN (P1.40)?");
    board.Press({k::Enter});  // "No" has the focus first.
    EXPECT_EQ(board.Message(), u"");
    EXPECT_EQ(DiskImages().selected, NoImageSelected);
    EXPECT_EQ(board.Flash(), before);

    board.Press({k::Down, k::Enter});
    EXPECT_EQ(board.Message(), u"Do you want to update UEFI to \\K3390P130.ROM (P1.30)?");
    board.Press({k::Left, k::Enter});
    EXPECT_EQ(board.Message(), u" Programming success, press Enter to reboot system");
    EXPECT_EQ(board.Flash(), board.current);
    EXPECT_NE(hosted::DebugConsole().find("flash engine: programmed \\K3390P130.ROM"), std::string::npos);
    board.Press({k::Enter});
    ASSERT_TRUE(board.machine.WasReset());
    EXPECT_EQ(board.machine.Reset()->type, ResetType::Cold);
}

TEST(DiskUpdate, APackedImageIsProgrammedAsItsPayload)
{
    ImagesOnDisks board;
    board.OpenTheList();
    board.Press({k::Enter, k::Left, k::Enter});
    EXPECT_EQ(board.Flash(), board.newest);
}

// Each machine of a test leaves the driver's state behind it: one machine to a test.
TEST(DiskUpdate, WithoutImagesTheUserIsTold)
{
    UpdateMachine empty;
    empty.Boot();
    empty.Press({k::F6});
    empty.machine.Advance(6s);
    EXPECT_EQ(empty.Message(), u"No image file detected.");
    EXPECT_TRUE(empty.Flash().empty());
}

TEST(DiskUpdate, ADamagedImageIsRefusedAndTheFlashStaysAsItWas)
{
    {
        UpdateMachine damaged;
        auto rom = img::Rom({});
        rom[0x1234] ^= 1;
        damaged.stick.Write(u"\\K3390BAD.ROM", rom);
        damaged.Boot();
        damaged.Press({k::F6});
        damaged.machine.Advance(6s);
        ASSERT_EQ(DiskImages().Count(), 1u);
        damaged.Press({k::Enter, k::Left, k::Enter});
        EXPECT_EQ(damaged.Message(), u"Secure Flash check fail!");
        damaged.Press({k::Enter});
        EXPECT_FALSE(damaged.machine.WasReset());
        EXPECT_TRUE(damaged.Flash().empty());
    }
}

TEST(DiskUpdate, AnEngineThatRefusesToProgramIsAskedThreeTimesAndTheBoardResetsWithoutSuccess)
{
    UpdateMachine board;
    // A capsule goes to the engine unverified; the engine refuses one whose image is damaged.
    auto rom = img::Rom({});
    rom[0x1234] ^= 1;
    board.stick.Write(u"\\K3390CAP.CAP", img::Capsule(rom));
    board.Boot();
    board.Press({k::F6});
    board.machine.Advance(6s);
    ASSERT_EQ(DiskImages().Count(), 1u);
    board.Press({k::Enter, k::Left, k::Enter});
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(board.Message(), u"UEFI verify error! Press Enter to flash UEFI again.") << attempt;
        board.Press({k::Enter});
    }
    ASSERT_TRUE(board.machine.WasReset());
    EXPECT_TRUE(board.Flash().empty() || board.Flash() == std::vector<u8>(FlashSize, 0xFF));
}

TEST(DiskUpdate, TheChosenFileIsReadAgainFromTheVolumeWhereItWasFound)
{
    UpdateMachine board;
    const auto onStick = img::Rom({.minor = 40}, 0x11);
    board.stick.Write(u"\\K3390.ROM", onStick);
    // The same path on the system disk holds an older image; the system disk may be asked first.
    board.disk.Write(u"\\K3390.ROM", img::Rom({.minor = 20}, 0x22));
    board.Boot();
    board.Press({k::F6});
    board.machine.Advance(6s);
    ASSERT_EQ(DiskImages().Count(), 2u);
    ASSERT_EQ(DiskImages().AtPlace(0).displayName, u"\\K3390.ROM (P1.40)");
    board.Press({k::Enter, k::Left, k::Enter});
    EXPECT_EQ(board.Flash(), onStick);
}

}  // namespace

namespace {

// A ROM image that carries a flash tool in the volume where the board's images keep it.
std::vector<u8> RomWithTool(img::Version version)
{
    auto rom = img::Rom(version, 0x99);
    const Guid toolFile = "4E304BC0-3B03-4A97-BB55-91375189A31D"_guid;
    const std::vector<u8> tool{'M', 'Z', 0x90, 0x00};
    const auto volume = VolumeBuilder()
                            .File(toolFile, FvFileType::Application, {VolumeBuilder::Section(SectionType::Pe32, tool)})
                            .Build();
    std::copy(volume.begin(), volume.end(), rom.begin() + 0x250000);
    img::Seal(rom);
    return rom;
}

TEST(DiskUpdate, AVerifiedImageStartsTheFlashToolThatItCarries)
{
    UpdateMachine board;
    board.stick.Write(u"\\K3390TOOL.ROM", RomWithTool({.minor = 40}));
    board.Boot();
    board.Press({k::F6});
    board.machine.Advance(6s);
    ASSERT_EQ(DiskImages().Count(), 1u);
    board.Press({k::Enter, k::Left, k::Enter});
    // The tool, an image that the hosted firmware cannot run, takes the machine over.
    EXPECT_TRUE(board.machine.HandedOverTo());
    EXPECT_TRUE(board.Flash().empty());
}

TEST(DiskUpdate, ACapsuleNeverStartsATool)
{
    UpdateMachine board;
    const auto rom = RomWithTool({.minor = 40});
    board.stick.Write(u"\\K3390TOOL.CAP", img::Capsule(rom));
    board.Boot();
    board.Press({k::F6});
    board.machine.Advance(6s);
    ASSERT_EQ(DiskImages().Count(), 1u);
    board.Press({k::Enter, k::Left, k::Enter});
    EXPECT_FALSE(board.machine.HandedOverTo());
    EXPECT_EQ(board.Message(), u" Programming success, press Enter to reboot system");
    EXPECT_EQ(board.Flash(), rom);
}

}  // namespace
