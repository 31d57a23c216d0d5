// An open file or folder of a disk, closed by its owner.
#pragma once

#include <functional>
#include <vector>

#include "core/support/Pool.h"
#include "core/support/Strings.h"

struct EfiFileProtocol;

struct DirectoryEntry {
    String name;
    u64 size = 0;
    bool isDirectory = false;
    bool isReadOnly = false;
    bool isHidden = false;
    bool isSystem = false;
    EfiTime modified{};
};

class File {
public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File() { Close(); }

    // The root folder of the handle's file system.
    static Result<File> OpenVolume(EfiHandle volume);

    // Paths count from this folder.
    Result<File> Open(const String& path) const;
    Result<File> OpenForWriting(const String& path) const;
    // Open what is there, or make it.
    Result<File> Create(const String& path) const;
    Result<File> CreateDirectory(const String& path) const;
    bool Exists(const String& path) const { return Open(path).has_value(); }

    Result<DirectoryEntry> Info() const;
    Result<String> VolumeLabel() const;

    // A folder's entries in the order of the disk, "." and ".." included.
    Result<std::vector<DirectoryEntry>> List() const;

    // Returns how much was read, which is less only at the end of the file.
    Result<usize> Read(MutableBytes into) const;
    // The whole file, from its start.
    Result<Buffer> ReadAll() const;
    // A short write is EFI_VOLUME_FULL.
    EFI_STATUS Write(Bytes data) const;
    EFI_STATUS Seek(u64 position) const;
    EFI_STATUS Flush() const;

    EFI_STATUS Rename(const String& name) const;
    EFI_STATUS SetReadOnly(bool readOnly) const;
    // Closes the file too.
    EFI_STATUS Delete();
    void Close();

    explicit operator bool() const { return file_ != nullptr; }

private:
    explicit File(EfiFileProtocol* file) : file_(file) {}
    Result<File> OpenWith(const String& path, u64 mode, u64 attributes) const;

    EfiFileProtocol* file_ = nullptr;
};

// Stores `contents` as the file `name` of `folder`. An older file of that name stays until the new one is whole on the
// disk, and is put back when the new one cannot take its name.
EFI_STATUS SaveFile(const File& folder, const String& name, Bytes contents);
// The same for contents that `write` puts into the new file, open for writing and empty; its failure is returned.
EFI_STATUS SaveFile(const File& folder, const String& name, const std::function<EFI_STATUS(const File& file)>& write);
