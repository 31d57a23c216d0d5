/*
 * Checks the simulated firmware's files, folders, image loading and block devices on a USB stick.
 * The Disk fixture owns the machine, puts one file on the stick and keeps the root folder of the
 * current boot open. Tests open files through it and compare them with the stick, which they can
 * also read and manipulate from outside the firmware. The stick outlives a reboot, but protocol
 * pointers do not, so Reboot closes the root and fetches it again.
 */
#include <cstring>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/firmware/DevicePaths.h"
#include "tests/firmware/Machine.h"
#include "tests/firmware/Misuse.h"
#include "uefi/BlockIo.h"
#include "uefi/ComponentName2.h"
#include "uefi/LoadedImage.h"
#include "uefi/SimpleFileSystem.h"

namespace {

// The machine is declared before the reference to its stick because members are initialised in
// that order. The destructor closes the root while the machine still exists.
struct Disk {
    Machine machine;
    hosted::FileTree& stick;
    EfiFileProtocol* root = nullptr;

    Disk() : stick(machine.AddUsbStick(u"STICK"))
    {
        // The tests rely on these four bytes: they read them in pieces and check the file size.
        stick.Write(u"\\EFI\\BOOT\\BOOTX64.EFI", std::vector<u8>{'M', 'Z', 1, 2});
        Reboot();
    }

    // A new boot over the same disk, with its root folder open.
    void Reboot()
    {
        // The root belongs to the boot that is about to end, so it is closed before Attach. On the
        // first call, from the constructor, there is none yet.
        if (root)
            root->Close(root);
        machine.Attach();
        void* interface = nullptr;
        machine.SystemTable().bootServices->LocateProtocol(&EfiSimpleFileSystemProtocol::Id, nullptr, &interface);
        auto* volume = static_cast<EfiSimpleFileSystemProtocol*>(interface);
        volume->OpenVolume(volume, &root);
    }
    ~Disk() { root->Close(root); }

    // Checks the status here so that a test can also expect a refusal. When opening fails the
    // result is null, and otherwise the caller must close the file.
    EfiFileProtocol* Open(const char16_t* name, FileMode mode, EFI_STATUS expected = EFI_SUCCESS)
    {
        EfiFileProtocol* file = nullptr;
        EXPECT_EQ(root->Open(root, &file, name, mode, FileAttributes::None), expected) << hosted::Narrow(name);
        return file;
    }
};

TEST(FileSystem, FilesAreFoundWithoutRegardToCaseAndReadInPieces)
{
    Disk d;
    // The single dot stays in Boot, the double dot goes back to efi, and BOOT enters the folder
    // again, so the path ends at the one file on the stick.
    EfiFileProtocol* file = d.Open(u"\\efi\\Boot\\.\\..\\BOOT\\bootx64.efi", FileMode::Read);
    ASSERT_TRUE(file);
    u8 buffer[3];
    usize size = sizeof(buffer);
    ASSERT_EQ(file->Read(file, &size, buffer), EFI_SUCCESS);
    EXPECT_EQ(size, 3u);
    // The size goes in as the room in the buffer and comes out as the bytes read, so it has to be
    // set again. The four-byte file gives 3 bytes and then 1, and that last byte is 2.
    size = sizeof(buffer);
    ASSERT_EQ(file->Read(file, &size, buffer), EFI_SUCCESS);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(buffer[0], 2);

    usize infoSize = 0;
    // Asking with no room fails but writes the needed size, which the next call uses.
    EXPECT_EQ(file->GetInfo(file, &EfiFileInfo::Id, &infoSize, nullptr), EFI_BUFFER_TOO_SMALL);
    std::vector<u8> info(infoSize);
    ASSERT_EQ(file->GetInfo(file, &EfiFileInfo::Id, &infoSize, info.data()), EFI_SUCCESS);
    EXPECT_EQ(reinterpret_cast<EfiFileInfo*>(info.data())->fileSize, 4u);
    EXPECT_EQ(std::u16string(reinterpret_cast<EfiFileInfo*>(info.data())->fileName), u"BOOTX64.EFI");
    file->Close(file);
    d.Open(u"\\EFI\\missing", FileMode::Read, EFI_NOT_FOUND);
}

TEST(FileSystem, WritesLandOnTheDiskAndOutliveTheBoot)
{
    Disk d;
    EfiFileProtocol* file = d.Open(u"\\saved.txt", FileMode::Read | FileMode::Write | FileMode::Create);
    ASSERT_TRUE(file);
    const char text[] = "settings";
    // The eight letters without the terminating null.
    usize size = 8;
    ASSERT_EQ(file->Write(file, &size, text), EFI_SUCCESS);
    file->Close(file);
    // Read straight from the stick, past the firmware, and under another spelling of the name.
    EXPECT_EQ(d.stick.Read(u"\\SAVED.TXT"), (std::vector<u8>(text, text + 8)));

    // Makes just one write fail, and the error must reach the caller of Write.
    d.stick.FailWrites(EFI_DEVICE_ERROR, 1);
    file = d.Open(u"\\saved.txt", FileMode::Read | FileMode::Write);
    size = 8;
    EXPECT_EQ(file->Write(file, &size, text), EFI_DEVICE_ERROR);
    file->Close(file);

    d.stick.SetReadOnly(true);
    // Creating a file on a read-only volume is refused at Open, so there is no file to close.
    d.Open(u"\\other.txt", FileMode::Read | FileMode::Write | FileMode::Create, EFI_WRITE_PROTECTED);
    d.stick.SetReadOnly(false);
    d.Reboot();
    EfiFileProtocol* again = d.Open(u"\\SAVED.txt", FileMode::Read);
    ASSERT_TRUE(again);
    again->Close(again);
}

TEST(FileSystem, AFolderReadsAsItsEntriesWithDotAndDotDot)
{
    Disk d;
    EfiFileProtocol* folder = d.Open(u"\\EFI\\BOOT", FileMode::Read);
    std::vector<std::u16string> names;
    // Each read returns one entry of the folder, and a size of zero marks the end.
    for (;;) {
        // The bytes are read as an EfiFileInfo, whose 64-bit fields need this alignment.
        alignas(8) u8 buffer[256];
        usize size = sizeof(buffer);
        ASSERT_EQ(folder->Read(folder, &size, buffer), EFI_SUCCESS);
        if (size == 0)
            break;
        names.emplace_back(reinterpret_cast<EfiFileInfo*>(buffer)->fileName);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u".", u"..", u"BOOTX64.EFI"}));
    u64 position = 0;
    EXPECT_EQ(folder->GetPosition(folder, &position), EFI_UNSUPPORTED);
    // UEFI allows a folder no position but 0, which starts the listing again, so 1 is refused.
    EXPECT_EQ(folder->SetPosition(folder, 1), EFI_UNSUPPORTED);
    folder->Close(folder);
}

TEST(FileSystem, UsingAClosedFileIsReported)
{
    Disk d;
    EfiFileProtocol* file = d.Open(u"\\EFI\\BOOT\\BOOTX64.EFI", FileMode::Read);
    file->Close(file);
    u8 byte;
    usize size = 1;
    EXPECT_NONFATAL_FAILURE(file->Read(file, &size, &byte), "a file that was closed");
}

TEST(FileSystem, LoadImageReadsTheFileThatThePathNames)
{
    Disk d;
    const auto path =
        hosted::PathBuilder(hosted::AsPath(d.stick.DevicePath())).FilePath(u"\\EFI\\BOOT\\BOOTX64.EFI").Build();
    EfiHandle image = nullptr;
    // No source buffer is given, so the firmware has to read the file that the path names. Four
    // bytes are enough, because the image is loaded but never started.
    ASSERT_EQ(d.machine.SystemTable().bootServices->LoadImage(false, d.machine.ImageHandle(), hosted::AsPath(path),
                                                              nullptr, 0, &image),
              EFI_SUCCESS);
    void* loaded = nullptr;
    ASSERT_EQ(d.machine.SystemTable().bootServices->HandleProtocol(image, &EfiLoadedImageProtocol::Id, &loaded),
              EFI_SUCCESS);
    void* fileSystem = nullptr;
    EXPECT_EQ(
        d.machine.SystemTable().bootServices->HandleProtocol(static_cast<EfiLoadedImageProtocol*>(loaded)->deviceHandle,
                                                             &EfiSimpleFileSystemProtocol::Id, &fileSystem),
        EFI_SUCCESS)
        << "the image's device is the volume";
    // The loaded image splits its origin in two: the device is a handle, and this path holds just
    // the file part. The full path is a protocol of its own, checked next.
    EXPECT_EQ(static_cast<EfiLoadedImageProtocol*>(loaded)->filePath->kind, NodeKind::FilePath);
    void* whole = nullptr;
    ASSERT_EQ(
        d.machine.SystemTable().bootServices->HandleProtocol(image, &EfiLoadedImageDevicePathProtocol::Id, &whole),
        EFI_SUCCESS);
    EXPECT_EQ(std::memcmp(whole, path.data(), path.size()), 0);

    const auto missing = hosted::PathBuilder(hosted::AsPath(d.stick.DevicePath())).FilePath(u"\\nothing.efi").Build();
    EfiHandle none = nullptr;
    EXPECT_EQ(d.machine.SystemTable().bootServices->LoadImage(false, d.machine.ImageHandle(), hosted::AsPath(missing),
                                                              nullptr, 0, &none),
              EFI_NOT_FOUND);
    d.machine.SystemTable().bootServices->UnloadImage(image);
}

TEST(FileSystem, ADiskIsAWholeDiskWithItsPartitionBelowIt)
{
    Disk d;
    EfiBootServices& bs = *d.machine.SystemTable().bootServices;
    EfiHandle* handles = nullptr;
    usize count = 0;
    ASSERT_EQ(bs.LocateHandleBuffer(SearchType::ByProtocol, &EfiBlockIoProtocol::Id, nullptr, &count, &handles),
              EFI_SUCCESS);
    // One handle for the whole disk and one for its partition. The code below relies on the disk
    // coming first.
    ASSERT_EQ(count, 2u);
    std::vector<bool> partitions;
    for (usize i = 0; i < count; ++i) {
        void* blockIo = nullptr;
        bs.HandleProtocol(handles[i], &EfiBlockIoProtocol::Id, &blockIo);
        partitions.push_back(static_cast<EfiBlockIoProtocol*>(blockIo)->media->logicalPartition);
        EXPECT_TRUE(static_cast<EfiBlockIoProtocol*>(blockIo)->media->removableMedia) << "a USB stick";
    }
    EXPECT_EQ(partitions, (std::vector<bool>{false, true}));

    // The file need not exist, since only the path is matched. Disk and partition both match its
    // start, and the partition matches more of it.
    const auto file = hosted::PathBuilder(hosted::AsPath(d.stick.DevicePath())).FilePath(u"\\x").Build();
    const EfiDevicePath* rest = hosted::AsPath(file);
    EfiHandle found = nullptr;
    ASSERT_EQ(bs.LocateDevicePath(&EfiBlockIoProtocol::Id, &rest, &found), EFI_SUCCESS);
    EXPECT_EQ(found, handles[1]) << "the longest match is the partition";

    // The disk's driver holds it, and says what it is.
    EfiOpenProtocolInformation* opens = nullptr;
    ASSERT_EQ(bs.OpenProtocolInformation(handles[0], &EfiBlockIoProtocol::Id, &opens, &count), EFI_SUCCESS);
    // Looks among those who have the disk's block I/O open for the one that opened it as a driver.
    // Its agent is the driver's handle, on which the name protocol is found.
    const auto byDriver =
        std::ranges::find(std::span(opens, count), OpenAttributes::ByDriver, &EfiOpenProtocolInformation::attributes);
    // Must stop the test here, because the iterator is dereferenced next.
    ASSERT_NE(byDriver, std::span(opens, count).end());
    void* names = nullptr;
    ASSERT_EQ(bs.HandleProtocol(byDriver->agent, &EfiComponentName2Protocol::Id, &names), EFI_SUCCESS);
    auto* componentName = static_cast<EfiComponentName2Protocol*>(names);
    const char16_t* name = nullptr;
    ASSERT_EQ(componentName->GetControllerName(componentName, handles[0], nullptr, "en", &name), EFI_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"Hosted USB Stick");
    bs.FreePool(opens);
    bs.FreePool(handles);
}

}  // namespace
