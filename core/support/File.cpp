#include "core/support/File.h"

#include "core/support/ByteReader.h"
#include "core/support/Protocols.h"
#include "uefi/SimpleFileSystem.h"

namespace {

// A record that grows between two calls is being changed by someone; a few rounds settle it.
constexpr int ReadAttempts = 4;

// The part of a file's information record in front of its name.
struct FileInfoHead {
    u64 size;
    u64 fileSize;
    u64 physicalSize;
    EfiTime createTime;
    EfiTime lastAccessTime;
    EfiTime modificationTime;
    FileAttributes attributes;
};
static_assert(sizeof(FileInfoHead) == offsetof(EfiFileInfo, fileName));

// Enough for any entry of a FAT folder, so that a listing rarely has to grow its buffer.
constexpr usize LongestFatName = 255;

constexpr usize FileSystemLabelOffset = offsetof(EfiFileSystemInfo, volumeLabel);

// The name runs to its terminator or to the end of the record, whichever the driver gave.
String NameInRecord(Bytes record, usize offset)
{
    return StringFromBytes(record.subspan(std::min(offset, record.size())));
}

Result<DirectoryEntry> ReadEntry(Bytes record)
{
    const auto head = TRY(ReadAt<FileInfoHead>(record));
    const Bytes own = record.first(std::clamp<usize>(head.size, sizeof(head), record.size()));
    return DirectoryEntry{
        .name = NameInRecord(own, sizeof(head)),
        .size = head.fileSize,
        .isDirectory = Has(head.attributes, FileAttributes::Directory),
        .isReadOnly = Has(head.attributes, FileAttributes::ReadOnly),
        .isHidden = Has(head.attributes, FileAttributes::Hidden),
        .isSystem = Has(head.attributes, FileAttributes::System),
        .modified = head.modificationTime,
    };
}

Result<Buffer> GetInfoRecord(EfiFileProtocol* file, const Guid& type)
{
    usize size = 0;
    for (int attempt = 0; attempt < ReadAttempts; ++attempt) {
        auto record = TRY(Buffer::Allocate(size));
        const EFI_STATUS status = file->GetInfo(file, &type, &size, record.data());
        if (status == EFI_SUCCESS) {
            record.Truncate(size);
            return record;
        }
        if (status != EFI_BUFFER_TOO_SMALL)
            return Error(status);
    }
    return Error(EFI_BUFFER_TOO_SMALL);
}

// The file's information record with some fields changed, for SetInfo.
EFI_STATUS ChangeInfo(EfiFileProtocol* file, const std::optional<String>& name, std::optional<bool> readOnly)
{
    const auto record = TRY(GetInfoRecord(file, EfiFileInfo::Id));
    auto head = TRY(ReadAt<FileInfoHead>(record.AsBytes()));
    const String newName = name.value_or(NameInRecord(record.AsBytes(), sizeof(head)));
    if (readOnly)
        head.attributes = WithFlag(head.attributes, FileAttributes::ReadOnly, *readOnly);
    const Bytes nameBytes = TerminatedBytes(newName);
    head.size = sizeof(head) + nameBytes.size();
    auto changed = TRY(Buffer::AllocateUninitialized(head.size));
    CopyBytes(changed.AsBytes(), BytesOf(head));
    CopyBytes(changed.AsBytes().subspan(sizeof(head)), nameBytes);
    return file->SetInfo(file, &EfiFileInfo::Id, changed.size(), changed.data());
}

}  // namespace

File::File(File&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        Close();
        file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
}

Result<File> File::OpenVolume(EfiHandle volume)
{
    auto* fileSystem = TRY(HandleProtocol<EfiSimpleFileSystemProtocol>(volume));
    EfiFileProtocol* root = nullptr;
    TRY(fileSystem->OpenVolume(fileSystem, &root));
    return File(root);
}

Result<File> File::OpenWith(const String& path, u64 mode, u64 attributes) const
{
    if (!file_)
        return Error(EFI_INVALID_PARAMETER);
    EfiFileProtocol* opened = nullptr;
    TRY(file_->Open(file_, &opened, path.c_str(), static_cast<FileMode>(mode),
                    static_cast<FileAttributes>(attributes)));
    return File(opened);
}

Result<File> File::Open(const String& path) const
{
    return OpenWith(path, std::to_underlying(FileMode::Read), 0);
}

Result<File> File::OpenForWriting(const String& path) const
{
    return OpenWith(path, std::to_underlying(FileMode::Read | FileMode::Write), 0);
}

Result<File> File::Create(const String& path) const
{
    return OpenWith(path, std::to_underlying(FileMode::Read | FileMode::Write | FileMode::Create), 0);
}

Result<File> File::CreateDirectory(const String& path) const
{
    return OpenWith(path, std::to_underlying(FileMode::Read | FileMode::Write | FileMode::Create),
                    std::to_underlying(FileAttributes::Directory));
}

Result<DirectoryEntry> File::Info() const
{
    if (!file_)
        return Error(EFI_INVALID_PARAMETER);
    return ReadEntry(TRY(GetInfoRecord(file_, EfiFileInfo::Id)).AsBytes());
}

Result<String> File::VolumeLabel() const
{
    if (!file_)
        return Error(EFI_INVALID_PARAMETER);
    const auto record = TRY(GetInfoRecord(file_, EfiFileSystemInfo::Id));
    if (record.size() < FileSystemLabelOffset)
        return Error(EFI_COMPROMISED_DATA);
    return NameInRecord(record.AsBytes(), FileSystemLabelOffset);
}

Result<std::vector<DirectoryEntry>> File::List() const
{
    TRY(Seek(0));
    std::vector<DirectoryEntry> entries;
    auto record = TRY(Buffer::Allocate(sizeof(FileInfoHead) + (LongestFatName + 1) * sizeof(char16_t)));
    for (;;) {
        usize size = record.size();
        const EFI_STATUS status = file_->Read(file_, &size, record.data());
        if (status == EFI_BUFFER_TOO_SMALL && size > record.size()) {
            // The driver has kept its place, so the same entry comes again.
            TRY(record.Resize(size));
            continue;
        }
        TRY(status);
        if (size == 0)
            return entries;
        entries.push_back(TRY(ReadEntry(record.AsBytes().first(std::min(size, record.size())))));
    }
}

Result<usize> File::Read(MutableBytes into) const
{
    if (!file_)
        return Error(EFI_INVALID_PARAMETER);
    usize size = into.size();
    TRY(file_->Read(file_, &size, into.data()));
    return std::min(size, into.size());
}

Result<Buffer> File::ReadAll() const
{
    const DirectoryEntry info = TRY(Info());
    if (info.isDirectory)
        return Error(EFI_INVALID_PARAMETER);
    TRY(Seek(0));
    auto contents = TRY(Buffer::AllocateUninitialized(info.size));
    usize filled = 0;
    while (filled < contents.size()) {
        const usize read = TRY(Read(contents.AsBytes().subspan(filled)));
        if (read == 0)
            break;
        filled += read;
    }
    contents.Truncate(filled);
    return contents;
}

EFI_STATUS File::Write(Bytes data) const
{
    if (!file_)
        return EFI_INVALID_PARAMETER;
    usize size = data.size();
    TRY(file_->Write(file_, &size, data.data()));
    return size == data.size() ? EFI_SUCCESS : EFI_VOLUME_FULL;
}

EFI_STATUS File::Seek(u64 position) const
{
    return file_ ? file_->SetPosition(file_, position) : EFI_INVALID_PARAMETER;
}

EFI_STATUS File::Flush() const
{
    return file_ ? file_->Flush(file_) : EFI_INVALID_PARAMETER;
}

EFI_STATUS File::Rename(const String& name) const
{
    return file_ ? ChangeInfo(file_, name, std::nullopt) : EFI_INVALID_PARAMETER;
}

EFI_STATUS File::SetReadOnly(bool readOnly) const
{
    return file_ ? ChangeInfo(file_, std::nullopt, readOnly) : EFI_INVALID_PARAMETER;
}

EFI_STATUS File::Delete()
{
    if (!file_)
        return EFI_INVALID_PARAMETER;
    EfiFileProtocol* file = std::exchange(file_, nullptr);
    return file->Delete(file);
}

void File::Close()
{
    if (EfiFileProtocol* file = std::exchange(file_, nullptr))
        file->Close(file);
}

EFI_STATUS SaveFile(const File& folder, const String& name, Bytes contents)
{
    return SaveFile(folder, name, [&](const File& file) { return file.Write(contents); });
}

EFI_STATUS SaveFile(const File& folder, const String& name, const std::function<EFI_STATUS(const File& file)>& write)
{
    const String newName = name + u".new";
    const String oldName = name + u".old";
    // What an interrupted save left behind is of no use any more.
    for (const String* leftover : {&newName, &oldName}) {
        if (auto file = folder.OpenForWriting(*leftover))
            file->Delete();
    }

    auto fresh = TRY(folder.Create(newName));
    // A leftover that could not be deleted would keep its tail behind the new contents.
    const auto info = fresh.Info();
    const bool empty = info && info->size == 0;
    EFI_STATUS status = empty ? write(fresh) : EFI_ACCESS_DENIED;
    if (Succeeded(status))
        status = fresh.Flush();
    if (Failed(status)) {
        fresh.Delete();
        return status;
    }

    auto older = folder.OpenForWriting(name);
    status = older ? older->Rename(oldName) : older.error() == EFI_NOT_FOUND ? EFI_SUCCESS : older.error();
    if (Failed(status)) {
        fresh.Delete();
        return status;
    }

    if (status = fresh.Rename(name); Failed(status)) {
        fresh.Delete();
        if (older)
            older->Rename(name);
        return status;
    }
    if (older)
        older->Delete();
    return EFI_SUCCESS;
}
