#include <gtest/gtest.h>

#include "core/support/File.h"
#include "core/support/Protocols.h"
#include "tests/firmware/Machine.h"
#include "uefi/SimpleFileSystem.h"

namespace {

using ByteList = std::vector<u8>;

const ByteList Contents{'t', 'o', 'r', 'v', 'e', 'x'};

// A machine with one disk, and the root folder of its volume.
struct Disk {
    Machine machine;
    hosted::FileTree& tree = machine.AddDisk(u"SYSTEM");
    File root;

    Disk()
    {
        tree.Write(u"\\EFI\\notes.txt", Contents);
        machine.Attach();
        const auto volumes = HandlesWith<EfiSimpleFileSystemProtocol>();
        EXPECT_EQ(volumes.size(), 1u);
        root = *File::OpenVolume(volumes[0]);
    }
};

TEST(File, ReadsAFileWholeOrInPieces)
{
    Disk disk;
    auto notes = disk.root.Open(u"\\EFI\\notes.txt");
    ASSERT_TRUE(notes);
    const auto whole = notes->ReadAll();
    ASSERT_TRUE(whole);
    EXPECT_EQ(ByteList(whole->begin(), whole->end()), Contents);

    std::array<u8, 4> piece{};
    ASSERT_EQ(notes->Seek(3), EFI_SUCCESS);
    EXPECT_EQ(notes->Read(piece), 3u);
    EXPECT_EQ(piece[0], 'v');

    const auto info = notes->Info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, u"notes.txt");
    EXPECT_EQ(info->size, Contents.size());
    EXPECT_FALSE(info->isDirectory);
    EXPECT_EQ(disk.root.VolumeLabel(), u"SYSTEM");
    EXPECT_EQ(StatusOf(disk.root.Open(u"\\EFI\\missing.txt")), EFI_NOT_FOUND);
    EXPECT_FALSE(disk.root.Exists(u"missing.txt"));
}

TEST(File, ListsAFolderAndMakesFilesAndFolders)
{
    Disk disk;
    auto folder = disk.root.CreateDirectory(u"\\LOGS");
    ASSERT_TRUE(folder);
    auto log = folder->Create(u"boot.log");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->Write(Contents), EFI_SUCCESS);
    log->Close();
    EXPECT_EQ(disk.tree.Read(u"\\LOGS\\boot.log"), Contents);

    const auto entries = folder->List();
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].name, u".");
    EXPECT_TRUE((*entries)[1].isDirectory);
    EXPECT_EQ((*entries)[2].name, u"boot.log");
    EXPECT_EQ((*entries)[2].size, Contents.size());
}

TEST(File, RenamesProtectsAndDeletes)
{
    Disk disk;
    auto notes = disk.root.OpenForWriting(u"\\EFI\\notes.txt");
    ASSERT_TRUE(notes);
    ASSERT_EQ(notes->Rename(u"renamed.txt"), EFI_SUCCESS);
    EXPECT_EQ(disk.tree.Read(u"\\EFI\\renamed.txt"), Contents);
    EXPECT_FALSE(disk.tree.Exists(u"\\EFI\\notes.txt"));

    ASSERT_EQ(notes->SetReadOnly(true), EFI_SUCCESS);
    EXPECT_TRUE(notes->Info()->isReadOnly);
    EXPECT_EQ(StatusOf(disk.root.OpenForWriting(u"\\EFI\\renamed.txt")), EFI_ACCESS_DENIED);
    ASSERT_EQ(notes->SetReadOnly(false), EFI_SUCCESS);

    EXPECT_EQ(notes->Delete(), EFI_SUCCESS);
    EXPECT_FALSE(*notes);
    EXPECT_FALSE(disk.tree.Exists(u"\\EFI\\renamed.txt"));
}

TEST(File, SavingReplacesTheOldFileAndLeavesNothingElse)
{
    Disk disk;
    disk.tree.Write(u"\\EFI\\notes.txt.new", ByteList{'x', 'y'});  // Left by a save that was cut off.
    auto folder = disk.root.Open(u"\\EFI");
    ASSERT_TRUE(folder);
    const ByteList newer{'n', 'e', 'w'};
    ASSERT_EQ(SaveFile(*folder, u"notes.txt", newer), EFI_SUCCESS);
    EXPECT_EQ(disk.tree.Read(u"\\EFI\\notes.txt"), newer);
    ASSERT_EQ(SaveFile(*folder, u"fresh.txt", Contents), EFI_SUCCESS);
    EXPECT_EQ(disk.tree.List(u"\\EFI"), (std::vector<std::u16string>{u"notes.txt", u"fresh.txt"}));
}

TEST(File, AFailedSaveKeepsTheOldFile)
{
    enum class Trouble { DeviceError, ReadOnlyMedium, BackupNameTaken };
    for (const Trouble trouble : {Trouble::DeviceError, Trouble::ReadOnlyMedium, Trouble::BackupNameTaken}) {
        SCOPED_TRACE(testing::Message() << "trouble " << static_cast<int>(trouble));
        Disk disk;
        auto folder = disk.root.Open(u"\\EFI");
        ASSERT_TRUE(folder);
        if (trouble == Trouble::DeviceError)
            disk.tree.FailWrites(EFI_DEVICE_ERROR, 1);
        if (trouble == Trouble::ReadOnlyMedium)
            disk.tree.SetReadOnly(true);
        if (trouble == Trouble::BackupNameTaken) {
            // Someone else's file, which the save may not delete.
            auto taken = folder->Create(u"notes.txt.old");
            ASSERT_TRUE(taken);
            ASSERT_EQ(taken->SetReadOnly(true), EFI_SUCCESS);
        }

        EXPECT_TRUE(Failed(SaveFile(*folder, u"notes.txt", ByteList{'n', 'e', 'w'})));
        disk.tree.SetReadOnly(false);
        EXPECT_EQ(disk.tree.Read(u"\\EFI\\notes.txt"), Contents);
        EXPECT_FALSE(disk.tree.Exists(u"\\EFI\\notes.txt.new"));
    }
}

}  // namespace
