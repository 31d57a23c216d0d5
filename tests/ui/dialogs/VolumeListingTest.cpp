#include <gtest/gtest.h>

#include "core/support/Protocols.h"
#include "tests/firmware/Machine.h"
#include "uefi/SimpleFileSystem.h"
#include "ui/dialogs/VolumeListing.h"

namespace {

TEST(Wildcard, MatchesAsTheFileDialogFiltersNames)
{
    const struct {
        const char16_t* pattern;
        const char16_t* name;
        bool matches;
    } cases[] = {
        {u"*.*", u"x.bin", true},
        {u"*.*", u".profile", true},
        {u"*.*", u"README", false},
        {u"*.*", u"a.", false},
        {u"*.BIN", u"profile.bin", true},
        {u"*.BIN", u"profile.binx", false},
        {u"a*", u"a", false},
        {u"*a", u"a", true},
        {u"A?D", u"abd", true},
        {u"A?D", u"ad", false},
        {u"*", u"", false},
        {u"*", u"anything", true},
        {u"", u"", true},
        {u"abc", u"ab", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(WildcardMatch(row.pattern, row.name), row.matches)
            << "'" << std::u16string(row.pattern).size() << "' against a name of " << std::u16string(row.name).size();
    EXPECT_TRUE(WildcardMatch(u"AB.C", u"AB  C", WildcardMode::SkipBlanksAtDot));
    EXPECT_TRUE(WildcardMatch(u"*.BIN", u"x.BINARY", WildcardMode::Exact, 5));
}

struct Volumes : testing::Test {
    Machine machine;
    hosted::FileTree& disk = machine.AddDisk(u"SYSTEM", u"Hosted SATA Disk");
    hosted::FileTree& stick = machine.AddUsbStick(u"STICK", u"Hosted USB Stick");

    File Root(usize which)
    {
        const auto handles = HandlesWith<EfiSimpleFileSystemProtocol>();
        EXPECT_GT(handles.size(), which);
        return *File::OpenVolume(handles[which]);
    }
};

TEST_F(Volumes, AreNamedByTheirDiskAndPartitionAndTheStickIsMarkedUsb)
{
    machine.Attach();
    auto all = EnumerateVolumes(false);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2u);
    // The partition is named after the disk that holds it.
    EXPECT_EQ((*all)[0].name, u"Hosted SATA Disk (Partition 1)");
    EXPECT_EQ((*all)[1].name, u"Hosted USB Stick (Partition 1)");
    EXPECT_FALSE((*all)[0].isUsb);
    EXPECT_TRUE((*all)[1].isUsb);
}

TEST_F(Volumes, ASaveIsNotOfferedAReadOnlyVolume)
{
    stick.SetReadOnly(true);
    machine.Attach();
    EXPECT_EQ(EnumerateVolumes(true)->size(), 1u);
    EXPECT_EQ(EnumerateVolumes(false)->size(), 2u);
}

TEST_F(Volumes, AListingShowsParentThenFoldersThenMatchingFilesInDiskOrder)
{
    stick.Write(u"\\b.bin", std::vector<u8>{1});
    stick.MakeFolder(u"\\ZETA");
    stick.Write(u"\\notes.txt", std::vector<u8>{1});
    stick.Write(u"\\a.BIN", std::vector<u8>{1});
    stick.MakeFolder(u"\\ALPHA");
    stick.Write(u"\\ALPHA\\c.bin", std::vector<u8>{1});
    machine.Attach();
    File root = Root(1);

    std::vector<DirectoryEntry> entries;
    ASSERT_EQ(ListDirectory(root, entries, u"*.bin"), EFI_SUCCESS);
    std::vector<String> names;
    for (const DirectoryEntry& entry : entries)
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<String>{u"ZETA", u"ALPHA", u"b.bin", u"a.BIN"})) << "the root has no ..";

    auto alpha = root.Open(u"ALPHA");
    ASSERT_TRUE(alpha);
    ASSERT_EQ(ListDirectory(*alpha, entries, u"*.*"), EFI_SUCCESS);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, u"..");
    EXPECT_TRUE(entries[0].isDirectory);
    EXPECT_EQ(entries[1].name, u"c.bin");

    auto file = root.Open(u"notes.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(ListDirectory(*file, entries, u"*.*"), EFI_INVALID_PARAMETER);
    EXPECT_TRUE(entries.empty());
}

TEST_F(Volumes, PushingAFolderNotesTheRowOfTheOneBelow)
{
    machine.Attach();
    DirectoryStack stack;
    PushDirectory(stack, Root(0), 7);
    PushDirectory(stack, Root(1), 3);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0].savedIndex, 3u);
    EXPECT_EQ(stack[1].savedIndex, 0u);
}

}  // namespace
