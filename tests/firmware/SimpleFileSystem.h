// The Simple File System and File protocols over the machine's disks. As on the real firmware, each disk is a handle
// for the whole disk and one for its partition, each with Block I/O and Disk I/O, and the file system is on the
// partition's. A disk driver of the firmware's holds each disk, made its partition, and names both. The blocks under
// the files are not kept: they read as zeros. A file used after it was closed is
// reported as misuse.
#pragma once

#include <memory>
#include <vector>

#include "tests/firmware/FileTree.h"
#include "uefi/BlockIo.h"
#include "uefi/ComponentName2.h"
#include "uefi/DiskIo.h"
#include "uefi/DriverBinding.h"
#include "uefi/SimpleFileSystem.h"

namespace hosted {

class Boot;

class FileSystemService {
public:
    explicit FileSystemService(Boot& boot);
    // Publishes a disk on a handle of its own.
    void Publish(FileTree& tree);

private:
    struct Volume {
        EfiSimpleFileSystemProtocol protocol;
        FileSystemService* owner;
        FileTree* tree;
        EfiBlockIoMedia media;
        EfiBlockIoProtocol blockIo;
        EfiDiskIoProtocol diskIo;
        // The whole disk.
        std::vector<u8> diskPath;
        EfiBlockIoMedia diskMedia;
        EfiBlockIoProtocol diskBlockIo;
        EfiDiskIoProtocol diskDiskIo;
    };
    // The firmware's disk driver, which holds the disks and names them.
    struct DiskDriver {
        EfiDriverBindingProtocol binding;
        EfiComponentName2Protocol names;
        FileSystemService* owner;
        EfiHandle handle = nullptr;
    };
    struct OpenFile {
        EfiFileProtocol protocol;
        FileSystemService* owner;
        FileTree* tree;
        FileTree::Node* node;
        u64 position = 0;
        bool writable = false;
        bool closed = false;
    };

    static OpenFile* Of(EfiFileProtocol* self, const char* service);
    EfiFileProtocol* NewHandle(FileTree& tree, FileTree::Node& node, bool writable);
    EfiTime Now() const;

    static EFI_STATUS EFIAPI OpenVolume(EfiSimpleFileSystemProtocol* self, EfiFileProtocol** root);
    static EFI_STATUS EFIAPI Open(EfiFileProtocol* self, EfiFileProtocol** newHandle, const char16_t* name,
                                  FileMode mode, FileAttributes attributes);
    static EFI_STATUS EFIAPI Close(EfiFileProtocol* self);
    static EFI_STATUS EFIAPI Delete(EfiFileProtocol* self);
    static EFI_STATUS EFIAPI Read(EfiFileProtocol* self, usize* size, void* buffer);
    static EFI_STATUS EFIAPI Write(EfiFileProtocol* self, usize* size, const void* buffer);
    static EFI_STATUS EFIAPI GetPosition(EfiFileProtocol* self, u64* position);
    static EFI_STATUS EFIAPI SetPosition(EfiFileProtocol* self, u64 position);
    static EFI_STATUS EFIAPI GetInfo(EfiFileProtocol* self, const Guid* type, usize* size, void* buffer);
    static EFI_STATUS EFIAPI SetInfo(EfiFileProtocol* self, const Guid* type, usize size, const void* buffer);
    static EFI_STATUS EFIAPI Flush(EfiFileProtocol* self);
    static EFI_STATUS EFIAPI ResetBlocks(EfiBlockIoProtocol* self, bool extended);
    static EFI_STATUS EFIAPI ReadBlocks(EfiBlockIoProtocol* self, u32 mediaId, u64 lba, usize size, void* buffer);
    static EFI_STATUS EFIAPI WriteBlocks(EfiBlockIoProtocol* self, u32 mediaId, u64 lba, usize size,
                                         const void* buffer);
    static EFI_STATUS EFIAPI FlushBlocks(EfiBlockIoProtocol* self);
    static EFI_STATUS EFIAPI ReadDisk(EfiDiskIoProtocol* self, u32 mediaId, u64 offset, usize size, void* buffer);
    static EFI_STATUS EFIAPI WriteDisk(EfiDiskIoProtocol* self, u32 mediaId, u64 offset, usize size,
                                       const void* buffer);

    Boot& boot_;
    std::vector<std::unique_ptr<Volume>> volumes_;
    std::vector<std::pair<EfiHandle, EfiHandle>> diskHandles_;  // Disk and partition, as volumes_.
    DiskDriver driver_{};
    static EFI_STATUS EFIAPI Supported(EfiDriverBindingProtocol* self, EfiHandle controller,
                                       const EfiDevicePath* remaining);
    static EFI_STATUS EFIAPI Start(EfiDriverBindingProtocol* self, EfiHandle controller,
                                   const EfiDevicePath* remaining);
    static EFI_STATUS EFIAPI Stop(EfiDriverBindingProtocol* self, EfiHandle controller, usize count,
                                  EfiHandle* children);
    static EFI_STATUS EFIAPI GetDriverName(EfiComponentName2Protocol* self, const char* language,
                                           const char16_t** name);
    static EFI_STATUS EFIAPI GetControllerName(EfiComponentName2Protocol* self, EfiHandle controller, EfiHandle child,
                                               const char* language, const char16_t** name);
    // Closed files stay until the boot ends, so that a closed file is told from any other pointer.
    std::vector<std::unique_ptr<OpenFile>> files_;
};

}  // namespace hosted
