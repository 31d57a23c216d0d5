// The File protocol: an open file or folder of a simple file system, and the information records about them.
#pragma once

#include "Flags.h"
#include "uefi/Status.h"

enum class FileMode : u64 { Read = 0x01, Write = 0x02, Create = 0x8000000000000000 };
FLAG_ENUM(FileMode);

enum class FileAttributes : u64 {
    None = 0,
    ReadOnly = 0x01,
    Hidden = 0x02,
    System = 0x04,
    Reserved = 0x08,
    Directory = 0x10,
    Archive = 0x20,
    Valid = 0x37,
};
FLAG_ENUM(FileAttributes);

// The file's name follows, NUL-terminated; `size` is that of the whole record.
struct EfiFileInfo {
    static constexpr Guid Id = "09576E92-6D3F-11D2-8E39-00A0C969723B"_guid;

    u64 size;
    u64 fileSize;
    u64 physicalSize;
    EfiTime createTime;
    EfiTime lastAccessTime;
    EfiTime modificationTime;
    FileAttributes attribute;
    char16_t fileName[1];
};
static_assert(offsetof(EfiFileInfo, fileName) == 80);

// The volume's label follows, NUL-terminated; `size` is that of the whole record.
struct EfiFileSystemInfo {
    static constexpr Guid Id = "09576E93-6D3F-11D2-8E39-00A0C969723B"_guid;

    u64 size;
    bool readOnly;
    u64 volumeSize;
    u64 freeSpace;
    u32 blockSize;
    char16_t volumeLabel[1];
};
static_assert(offsetof(EfiFileSystemInfo, volumeSize) == 16 && offsetof(EfiFileSystemInfo, volumeLabel) == 36);

// The label alone, NUL-terminated.
struct EfiFileSystemVolumeLabel {
    static constexpr Guid Id = "DB47D7D3-FE81-11D3-9A35-0090273FC14D"_guid;

    char16_t volumeLabel[1];
};

// The asynchronous calls of revision 2 keep their place as untyped pointers.
struct EfiFileProtocol {
    static constexpr u64 Revision = 0x00010000;
    static constexpr u64 Revision2 = 0x00020000;

    u64 revision;
    // A name is relative to this file unless it begins with '\'; "." and ".." are understood.
    EFI_STATUS(EFIAPI* Open)(EfiFileProtocol* self, EfiFileProtocol** newHandle, const char16_t* fileName,
                             FileMode openMode, FileAttributes attributes);
    EFI_STATUS(EFIAPI* Close)(EfiFileProtocol* self);
    // Closes the file too, even when it could not be deleted (EFI_WARN_DELETE_FAILURE).
    EFI_STATUS(EFIAPI* Delete)(EfiFileProtocol* self);
    // A folder reads as one EfiFileInfo for each call, and a size of zero at its end.
    EFI_STATUS(EFIAPI* Read)(EfiFileProtocol* self, usize* bufferSize, void* buffer);
    EFI_STATUS(EFIAPI* Write)(EfiFileProtocol* self, usize* bufferSize, const void* buffer);
    EFI_STATUS(EFIAPI* GetPosition)(EfiFileProtocol* self, u64* position);
    // All ones moves to the end of the file.
    EFI_STATUS(EFIAPI* SetPosition)(EfiFileProtocol* self, u64 position);
    EFI_STATUS(EFIAPI* GetInfo)(EfiFileProtocol* self, const Guid* informationType, usize* bufferSize, void* buffer);
    EFI_STATUS(EFIAPI* SetInfo)(EfiFileProtocol* self, const Guid* informationType, usize bufferSize,
                                const void* buffer);
    EFI_STATUS(EFIAPI* Flush)(EfiFileProtocol* self);
    void* OpenEx;
    void* ReadEx;
    void* WriteEx;
    void* FlushEx;
};
static_assert(sizeof(EfiFileProtocol) == 120);
