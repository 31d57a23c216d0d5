#include "tests/firmware/SimpleFileSystem.h"

#include <cstring>
#include <string_view>

#include "tests/firmware/Boot.h"
#include "tests/firmware/DevicePaths.h"
#include "tests/firmware/Machine.h"
#include "tests/firmware/Misuse.h"

namespace hosted {

namespace {

constexpr u32 BlockSize = 512;

usize FileInfoSize(std::u16string_view name)
{
    return offsetof(EfiFileInfo, fileName) + (name.size() + 1) * sizeof(char16_t);
}

void FillFileInfo(const FileTree::Node& node, std::u16string_view name, void* buffer)
{
    auto* info = static_cast<EfiFileInfo*>(buffer);
    info->size = FileInfoSize(name);
    info->fileSize = node.data.size();
    info->physicalSize = (node.data.size() + BlockSize - 1) / BlockSize * BlockSize;
    info->createTime = node.created;
    info->lastAccessTime = node.modified;
    info->modificationTime = node.modified;
    info->attribute = node.attributes;
    std::memcpy(info->fileName, name.data(), name.size() * sizeof(char16_t));
    info->fileName[name.size()] = 0;
}

EFI_STATUS Deliver(usize needed, usize* size, void* buffer, const auto& fill)
{
    const usize room = *size;
    *size = needed;
    if (room < needed)
        return EFI_BUFFER_TOO_SMALL;
    if (!buffer)
        return EFI_INVALID_PARAMETER;
    fill(buffer);
    return EFI_SUCCESS;
}

}  // namespace

FileSystemService::FileSystemService(Boot& boot) : boot_(boot)
{
    driver_.binding = {Supported, Start, Stop, 0x10, nullptr, nullptr};
    driver_.names = {GetDriverName, GetControllerName, "en"};
    driver_.owner = this;
}

// The disks are connected when they appear; there is nothing else for the driver to start on.
EFI_STATUS EFIAPI FileSystemService::Supported(EfiDriverBindingProtocol*, EfiHandle, const EfiDevicePath*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI FileSystemService::Start(EfiDriverBindingProtocol*, EfiHandle, const EfiDevicePath*)
{
    return EFI_UNSUPPORTED;
}

// The disks stay as long as the machine has them.
EFI_STATUS EFIAPI FileSystemService::Stop(EfiDriverBindingProtocol*, EfiHandle, usize, EfiHandle*)
{
    return EFI_DEVICE_ERROR;
}

EFI_STATUS EFIAPI FileSystemService::GetDriverName(EfiComponentName2Protocol*, const char* language,
                                                   const char16_t** name)
{
    if (!language || !name)
        return EFI_INVALID_PARAMETER;
    if (std::string_view(language) != "en" && std::string_view(language) != "en-US")
        return EFI_UNSUPPORTED;
    *name = u"Hosted Disk Driver";
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileSystemService::GetControllerName(EfiComponentName2Protocol* self, EfiHandle controller,
                                                       EfiHandle child, const char* language, const char16_t** name)
{
    if (!language || !name)
        return EFI_INVALID_PARAMETER;
    if (std::string_view(language) != "en" && std::string_view(language) != "en-US")
        return EFI_UNSUPPORTED;
    FileSystemService& service =
        *reinterpret_cast<DiskDriver*>(reinterpret_cast<u8*>(self) - offsetof(DiskDriver, names))->owner;
    for (usize i = 0; i < service.diskHandles_.size(); ++i) {
        const auto [disk, partition] = service.diskHandles_[i];
        if (controller == disk && (!child || child == partition)) {
            *name = child ? service.volumes_[i]->tree->label.c_str() : service.volumes_[i]->tree->model.c_str();
            return EFI_SUCCESS;
        }
    }
    return EFI_UNSUPPORTED;
}

EfiTime FileSystemService::Now() const
{
    return boot_.machine.Clock().WallClock();
}

void FileSystemService::Publish(FileTree& tree)
{
    auto volume = std::make_unique<Volume>();
    volume->protocol = {EfiSimpleFileSystemProtocol::Revision, OpenVolume};
    volume->owner = this;
    volume->tree = &tree;
    volume->media = {.mediaId = 1,
                     .removableMedia = tree.Removable(),
                     .mediaPresent = true,
                     .logicalPartition = true,
                     .readOnly = tree.ReadOnly(),
                     .blockSize = BlockSize,
                     .ioAlign = 0,
                     .lastBlock = FileTree::VolumeSize / BlockSize - 1};
    volume->blockIo = {EfiBlockIoProtocol::Revision, &volume->media, ResetBlocks, ReadBlocks, WriteBlocks, FlushBlocks};
    volume->diskIo = {EfiDiskIoProtocol::Revision, ReadDisk, WriteDisk};

    // The disk is the partition's path without its last node, and a megabyte larger for the partition table.
    const auto* partitionPath = AsPath(tree.DevicePath());
    const EfiDevicePath* last = partitionPath;
    for (const EfiDevicePath* node = partitionPath; !IsEndOfPath(node); node = NextNode(node))
        last = node;
    const auto* bytes = tree.DevicePath().data();
    volume->diskPath.assign(bytes, reinterpret_cast<const u8*>(last));
    volume->diskPath.insert(volume->diskPath.end(), {0x7F, 0xFF, 0x04, 0x00});
    volume->diskMedia = volume->media;
    volume->diskMedia.logicalPartition = false;
    volume->diskMedia.lastBlock += 2048;
    volume->diskBlockIo = volume->blockIo;
    volume->diskBlockIo.media = &volume->diskMedia;
    volume->diskDiskIo = volume->diskIo;

    EfiHandle disk = nullptr;
    boot_.protocols.InstallMultiple(&disk, {{&EfiBlockIoProtocol::Id, &volume->diskBlockIo},
                                            {&EfiDiskIoProtocol::Id, &volume->diskDiskIo},
                                            {&EfiDevicePath::Id, volume->diskPath.data()}});
    EfiHandle partition = nullptr;
    boot_.protocols.InstallMultiple(&partition, {{&EfiSimpleFileSystemProtocol::Id, &volume->protocol},
                                                 {&EfiBlockIoProtocol::Id, &volume->blockIo},
                                                 {&EfiDiskIoProtocol::Id, &volume->diskIo},
                                                 {&EfiDevicePath::Id, const_cast<u8*>(tree.DevicePath().data())}});
    // The disk driver holds the disk and has made the partition.
    if (!driver_.handle) {
        boot_.protocols.InstallMultiple(&driver_.handle, {{&EfiDriverBindingProtocol::Id, &driver_.binding},
                                                          {&EfiComponentName2Protocol::Id, &driver_.names}});
        driver_.binding.imageHandle = driver_.binding.driverBindingHandle = driver_.handle;
    }
    void* held = nullptr;
    boot_.protocols.Open(disk, &EfiBlockIoProtocol::Id, &held, driver_.handle, disk, OpenAttributes::ByDriver);
    boot_.protocols.Open(disk, &EfiBlockIoProtocol::Id, &held, driver_.handle, partition,
                         OpenAttributes::ByChildController);
    diskHandles_.emplace_back(disk, partition);
    volumes_.push_back(std::move(volume));
}

FileSystemService::OpenFile* FileSystemService::Of(EfiFileProtocol* self, const char* service)
{
    auto* file = reinterpret_cast<OpenFile*>(self);
    if (file->closed) {
        ReportMisuse(service, "uses a file that was closed");
        return nullptr;
    }
    return file;
}

EfiFileProtocol* FileSystemService::NewHandle(FileTree& tree, FileTree::Node& node, bool writable)
{
    auto file = std::make_unique<OpenFile>();
    file->protocol = {EfiFileProtocol::Revision,
                      Open,
                      Close,
                      Delete,
                      Read,
                      Write,
                      GetPosition,
                      SetPosition,
                      GetInfo,
                      SetInfo,
                      Flush,
                      nullptr,
                      nullptr,
                      nullptr,
                      nullptr};
    file->owner = this;
    file->tree = &tree;
    file->node = &node;
    file->writable = writable;
    files_.push_back(std::move(file));
    return &files_.back()->protocol;
}

EFI_STATUS EFIAPI FileSystemService::OpenVolume(EfiSimpleFileSystemProtocol* self, EfiFileProtocol** root)
{
    if (!root)
        return EFI_INVALID_PARAMETER;
    auto* volume = reinterpret_cast<Volume*>(self);
    *root = volume->owner->NewHandle(*volume->tree, volume->tree->Root(), !volume->tree->ReadOnly());
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileSystemService::Open(EfiFileProtocol* self, EfiFileProtocol** newHandle, const char16_t* name,
                                          FileMode mode, FileAttributes attributes)
{
    OpenFile* file = Of(self, "File.Open");
    if (!file)
        return EFI_INVALID_PARAMETER;
    using enum FileMode;
    if (!newHandle || !name || (mode != Read && mode != (Read | Write) && mode != (Read | Write | Create)))
        return EFI_INVALID_PARAMETER;
    FileTree& tree = *file->tree;
    FileTree::Node& base = file->node->folder ? *file->node : *file->node->parent;
    const std::u16string_view path(name);
    const bool writable = Has(mode, Write);
    if (writable && tree.ReadOnly())
        return EFI_WRITE_PROTECTED;
    FileTree::Node* node = tree.Find(base, path);
    if (!node) {
        if (!Has(mode, Create))
            return EFI_NOT_FOUND;
        const usize slash = path.rfind(u'\\');
        FileTree::Node* folder =
            slash == path.npos ? &base : tree.Find(base, slash == 0 ? u"\\" : path.substr(0, slash));
        const auto leaf = slash == path.npos ? path : path.substr(slash + 1);
        if (!folder || !folder->folder || leaf.empty() || leaf == u"." || leaf == u"..")
            return EFI_NOT_FOUND;
        if (const EFI_STATUS status = tree.NextWrite(); Failed(status))
            return status;
        node = &tree.Add(*folder, leaf, Has(attributes, FileAttributes::Directory));
        node->attributes |= attributes & ~FileAttributes::Directory & FileAttributes::Valid;
        node->created = node->modified = file->owner->Now();
    } else if (writable && Has(node->attributes, FileAttributes::ReadOnly)) {
        return EFI_ACCESS_DENIED;
    }
    *newHandle = file->owner->NewHandle(tree, *node, writable);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileSystemService::Close(EfiFileProtocol* self)
{
    OpenFile* file = Of(self, "File.Close");
    if (!file)
        return EFI_INVALID_PARAMETER;
    file->closed = true;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileSystemService::Delete(EfiFileProtocol* self)
{
    OpenFile* file = Of(self, "File.Delete");
    if (!file)
        return EFI_INVALID_PARAMETER;
    file->closed = true;
    FileTree::Node& node = *file->node;
    // The root, a folder that is not empty, and anything on a protected medium stay; the handle is closed anyway.
    if (!node.parent || !file->writable || (node.folder && !node.children.empty()) || Failed(file->tree->NextWrite()))
        return EFI_WARN_DELETE_FAILURE;
    file->tree->Unlink(node);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileSystemService::Read(EfiFileProtocol* self, usize* size, void* buffer)
{
    OpenFile* file = Of(self, "File.Read");
    if (!file || !size)
        return EFI_INVALID_PARAMETER;
    FileTree::Node& node = *file->node;
    if (node.deleted)
        return EFI_DEVICE_ERROR;
    if (!node.folder) {
        if (file->position > node.data.size())
            return EFI_DEVICE_ERROR;
        const usize count = std::min<usize>(*size, node.data.size() - file->position);
        if (count > 0 && !buffer)
            return EFI_INVALID_PARAMETER;
        if (count > 0)
            std::memcpy(buffer, node.data.data() + file->position, count);
        file->position += count;
        *size = count;
        return EFI_SUCCESS;
    }
    if (Failed(file->tree->FolderReadStatus()))
        return file->tree->FolderReadStatus();
    // A folder reads as its entries, one each time; one that is not the root begins with "." and "..".
    const usize dots = node.parent ? 2 : 0;
    const usize index = file->position;
    if (index >= dots + node.children.size()) {
        *size = 0;
        return EFI_SUCCESS;
    }
    const FileTree::Node& entry = index < dots ? (index == 0 ? node : *node.parent) : *node.children[index - dots];
    const std::u16string name = index == 0 && dots ? u"." : index == 1 && dots ? u".." : entry.name;
    const EFI_STATUS status =
        Deliver(FileInfoSize(name), size, buffer, [&](void* out) { FillFileInfo(entry, name, out); });
    if (Succeeded(status))
        ++file->position;
    return status;
}

EFI_STATUS EFIAPI FileSystemService::Write(EfiFileProtocol* self, usize* size, const void* buffer)
{
    OpenFile* file = Of(self, "File.Write");
    if (!file || !size || (*size > 0 && !buffer))
        return EFI_INVALID_PARAMETER;
    FileTree::Node& node = *file->node;
    if (node.folder)
        return EFI_UNSUPPORTED;
    if (node.deleted)
        return EFI_DEVICE_ERROR;
    if (file->tree->ReadOnly())
        return EFI_WRITE_PROTECTED;
    if (!file->writable)
        return EFI_ACCESS_DENIED;
    if (const EFI_STATUS status = file->tree->NextWrite(); Failed(status)) {
        *size = 0;
        return status;
    }
    if (file->tree->UsedBytes() + *size > FileTree::VolumeSize) {
        *size = 0;
        return EFI_VOLUME_FULL;
    }
    if (file->position + *size > node.data.size())
        node.data.resize(file->position + *size);
    std::memcpy(node.data.data() + file->position, buffer, *size);
    file->position += *size;
    node.modified = file->owner->Now();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileSystemService::GetPosition(EfiFileProtocol* self, u64* position)
{
    OpenFile* file = Of(self, "File.GetPosition");
    if (!file || !position)
        return EFI_INVALID_PARAMETER;
    if (file->node->folder)
        return EFI_UNSUPPORTED;
    *position = file->position;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileSystemService::SetPosition(EfiFileProtocol* self, u64 position)
{
    OpenFile* file = Of(self, "File.SetPosition");
    if (!file)
        return EFI_INVALID_PARAMETER;
    // A folder can only be read again from its start.
    if (file->node->folder) {
        if (position != 0)
            return EFI_UNSUPPORTED;
        file->position = 0;
        return EFI_SUCCESS;
    }
    file->position = position == UINT64_MAX ? file->node->data.size() : position;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileSystemService::GetInfo(EfiFileProtocol* self, const Guid* type, usize* size, void* buffer)
{
    OpenFile* file = Of(self, "File.GetInfo");
    if (!file || !type || !size)
        return EFI_INVALID_PARAMETER;
    const FileTree& tree = *file->tree;
    if (*type == EfiFileInfo::Id) {
        const FileTree::Node& node = *file->node;
        const std::u16string_view name = node.parent ? std::u16string_view(node.name) : u"";
        return Deliver(FileInfoSize(name), size, buffer, [&](void* out) { FillFileInfo(node, name, out); });
    }
    if (*type == EfiFileSystemInfo::Id) {
        const usize needed = offsetof(EfiFileSystemInfo, volumeLabel) + (tree.label.size() + 1) * sizeof(char16_t);
        return Deliver(needed, size, buffer, [&](void* out) {
            auto* info = static_cast<EfiFileSystemInfo*>(out);
            info->size = needed;
            info->readOnly = tree.ReadOnly();
            info->volumeSize = FileTree::VolumeSize;
            info->freeSpace = FileTree::VolumeSize - tree.UsedBytes();
            info->blockSize = BlockSize;
            std::memcpy(info->volumeLabel, tree.label.c_str(), (tree.label.size() + 1) * sizeof(char16_t));
        });
    }
    if (*type == EfiFileSystemVolumeLabel::Id) {
        return Deliver((tree.label.size() + 1) * sizeof(char16_t), size, buffer, [&](void* out) {
            std::memcpy(out, tree.label.c_str(), (tree.label.size() + 1) * sizeof(char16_t));
        });
    }
    return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI FileSystemService::SetInfo(EfiFileProtocol* self, const Guid* type, usize size, const void* buffer)
{
    OpenFile* file = Of(self, "File.SetInfo");
    if (!file || !type || !buffer)
        return EFI_INVALID_PARAMETER;
    FileTree& tree = *file->tree;
    if (tree.ReadOnly())
        return EFI_WRITE_PROTECTED;
    if (*type == EfiFileInfo::Id) {
        if (size < offsetof(EfiFileInfo, fileName) + sizeof(char16_t))
            return EFI_BAD_BUFFER_SIZE;
        const auto* info = static_cast<const EfiFileInfo*>(buffer);
        FileTree::Node& node = *file->node;
        const usize nameLength = (size - offsetof(EfiFileInfo, fileName)) / sizeof(char16_t);
        const std::u16string_view given(info->fileName, std::find(info->fileName, info->fileName + nameLength, 0));
        const auto name = given.substr(given.rfind(u'\\') == given.npos ? 0 : given.rfind(u'\\') + 1);
        if (Has(info->attribute, FileAttributes::Directory) != node.folder ||
            (node.folder && info->fileSize != 0 && info->fileSize != node.data.size()))
            return EFI_ACCESS_DENIED;
        if (!file->writable && (info->fileSize != node.data.size() || !FileTree::SameName(name, node.name)))
            return EFI_ACCESS_DENIED;
        if (node.parent && !name.empty() && !FileTree::SameName(name, node.name)) {
            if (tree.Find(*node.parent, name))
                return EFI_ACCESS_DENIED;
            node.name = name;
        }
        if (!node.folder)
            node.data.resize(info->fileSize);
        node.attributes = (info->attribute & FileAttributes::Valid) |
                          (node.folder ? FileAttributes::Directory : FileAttributes::None);
        node.modified = info->modificationTime.year ? info->modificationTime : node.modified;
        return EFI_SUCCESS;
    }
    if (*type == EfiFileSystemInfo::Id || *type == EfiFileSystemVolumeLabel::Id) {
        const usize offset = *type == EfiFileSystemInfo::Id ? offsetof(EfiFileSystemInfo, volumeLabel) : 0;
        if (size < offset + sizeof(char16_t))
            return EFI_BAD_BUFFER_SIZE;
        const auto* label = reinterpret_cast<const char16_t*>(static_cast<const u8*>(buffer) + offset);
        tree.label.assign(label, std::find(label, label + (size - offset) / sizeof(char16_t), 0));
        return EFI_SUCCESS;
    }
    return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI FileSystemService::Flush(EfiFileProtocol* self)
{
    OpenFile* file = Of(self, "File.Flush");
    if (!file)
        return EFI_INVALID_PARAMETER;
    if (file->tree->ReadOnly())
        return EFI_WRITE_PROTECTED;
    return file->writable || file->node->folder ? EFI_SUCCESS : EFI_ACCESS_DENIED;
}

EFI_STATUS EFIAPI FileSystemService::ResetBlocks(EfiBlockIoProtocol*, bool)
{
    return EFI_SUCCESS;
}

// The blocks under the files are not kept: they read as zeros, and cannot be written past the file system.
EFI_STATUS EFIAPI FileSystemService::ReadBlocks(EfiBlockIoProtocol* self, u32 mediaId, u64 lba, usize size,
                                                void* buffer)
{
    if (mediaId != self->media->mediaId)
        return EFI_MEDIA_CHANGED;
    if (!buffer || size % BlockSize != 0)
        return size % BlockSize != 0 ? EFI_BAD_BUFFER_SIZE : EFI_INVALID_PARAMETER;
    if (lba > self->media->lastBlock || size / BlockSize > self->media->lastBlock - lba + 1)
        return EFI_INVALID_PARAMETER;
    std::memset(buffer, 0, size);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileSystemService::WriteBlocks(EfiBlockIoProtocol* self, u32 mediaId, u64, usize, const void*)
{
    if (mediaId != self->media->mediaId)
        return EFI_MEDIA_CHANGED;
    return self->media->readOnly ? EFI_WRITE_PROTECTED : EFI_DEVICE_ERROR;
}

EFI_STATUS EFIAPI FileSystemService::FlushBlocks(EfiBlockIoProtocol*)
{
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileSystemService::ReadDisk(EfiDiskIoProtocol*, u32 mediaId, u64 offset, usize size, void* buffer)
{
    if (mediaId != 1)
        return EFI_MEDIA_CHANGED;
    if (!buffer && size > 0)
        return EFI_INVALID_PARAMETER;
    if (offset > FileTree::VolumeSize || size > FileTree::VolumeSize - offset)
        return EFI_INVALID_PARAMETER;
    std::memset(buffer, 0, size);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FileSystemService::WriteDisk(EfiDiskIoProtocol*, u32 mediaId, u64, usize, const void*)
{
    return mediaId != 1 ? EFI_MEDIA_CHANGED : EFI_DEVICE_ERROR;
}

}  // namespace hosted
