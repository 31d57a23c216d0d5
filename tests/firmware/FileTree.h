// A disk of the machine: one volume as a tree of folders and files, kept from boot to boot. Tests put files on it
// and read what the driver wrote; names compare without regard to case, as on FAT.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "uefi/File.h"

namespace hosted {

class FileTree {
public:
    struct Node {
        std::u16string name;
        bool folder = false;
        FileAttributes attributes = FileAttributes::None;
        std::vector<u8> data;
        std::vector<std::unique_ptr<Node>> children;
        Node* parent = nullptr;
        EfiTime created{};
        EfiTime modified{};
        bool deleted = false;
    };

    FileTree(std::u16string label, std::vector<u8> devicePath, bool removable);

    // For tests. Paths are like "\EFI\BOOT\BOOTX64.EFI"; writing makes the folders on the way.
    void Write(std::u16string_view path, std::span<const u8> data);
    void MakeFolder(std::u16string_view path);
    std::optional<std::vector<u8>> Read(std::u16string_view path) const;
    bool Exists(std::u16string_view path) const;
    // The names in a folder, in the order of the disk.
    std::vector<std::u16string> List(std::u16string_view path) const;
    void Remove(std::u16string_view path);

    // A write-protected medium, and writes that fail: after `after` more writes, the next `count`, or all from now
    // on.
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool ReadOnly() const { return readOnly_; }
    void FailWrites(EFI_STATUS status, usize count = SIZE_MAX, usize after = 0);
    bool FailurePending() const { return failCount_ > 0; }
    void StopFailing() { failCount_ = 0; }
    // The status that the next write gets: success, unless failures were asked for.
    EFI_STATUS NextWrite();
    // Reading the entries of a folder fails with `status` (EFI_SUCCESS reads them again).
    void FailFolderReads(EFI_STATUS status) { folderReadStatus_ = status; }
    EFI_STATUS FolderReadStatus() const { return folderReadStatus_; }

    std::u16string label;
    // What the disk's driver calls the disk.
    std::u16string model;
    const std::vector<u8>& DevicePath() const { return devicePath_; }
    bool Removable() const { return removable_; }
    static constexpr u64 VolumeSize = 64 << 20;
    u64 UsedBytes() const;

    // For the file system service.
    Node& Root() { return *root_; }
    Node* Find(Node& from, std::u16string_view path);
    static bool SameName(std::u16string_view a, std::u16string_view b);
    Node& Add(Node& folder, std::u16string_view name, bool isFolder);
    void Unlink(Node& node);

private:
    std::unique_ptr<Node> root_;
    std::vector<std::unique_ptr<Node>> unlinked_;
    std::vector<u8> devicePath_;
    bool removable_;
    bool readOnly_ = false;
    EFI_STATUS failStatus_ = EFI_SUCCESS;
    usize failCount_ = 0;
    usize failAfter_ = 0;
    EFI_STATUS folderReadStatus_ = EFI_SUCCESS;
};

}  // namespace hosted
