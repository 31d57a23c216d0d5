#include "ui/dialogs/VolumeListing.h"

#include "core/support/DeviceNames.h"
#include "core/support/DevicePath.h"
#include "core/support/Format.h"
#include "core/support/Protocols.h"
#include "render/Capture.h"
#include "uefi/BlockIo.h"
#include "uefi/File.h"
#include "uefi/SimpleFileSystem.h"
#include "uefi/UsbIo.h"

namespace {

// The longest name that a volume gets, without its terminator.
constexpr usize VolumeNameLength = 255;

bool IsPartition(EfiHandle handle)
{
    const auto* blockIo = FindProtocol<EfiBlockIoProtocol>(handle);
    return blockIo && blockIo->media && blockIo->media->logicalPartition;
}

// The handle of the whole disk above a partition: the first handle with Block IO on the way up the path whose
// medium is not a partition. The volume itself when there is none.
EfiHandle WholeDisk(EfiHandle volume, const DevicePath& path)
{
    if (!IsPartition(volume))
        return volume;
    DevicePath shorter = path;
    while (auto parent = TrimLastDevicePathNode(shorter)) {
        const auto located = LocateDevicePath(EfiBlockIoProtocol::Id, *parent);
        if (!located)
            break;
        if (!IsPartition(located->handle))
            return located->handle;
        shorter = *std::move(parent);
    }
    return volume;
}

char16_t UpperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool Match(StringView pattern, StringView name, WildcardMode mode)
{
    for (;;) {
        if (name.empty())
            return pattern.empty();
        if (pattern.empty())
            return false;
        const char16_t c = pattern.front();
        pattern.remove_prefix(1);
        switch (c) {
        case u'*':
            // At the end of the pattern the star needs at least one character, which the name has.
            for (usize at = 0; at < name.size(); ++at) {
                if (Match(pattern, name.substr(at), mode))
                    return true;
            }
            return pattern.empty();
        case u'?':
            name.remove_prefix(1);
            break;
        case u'.':
            if (mode == WildcardMode::SkipBlanksAtDot) {
                while (!name.empty() && name.front() == u' ')
                    name.remove_prefix(1);
                break;
            }
            [[fallthrough]];
        default:
            if (UpperAscii(c) != UpperAscii(name.front()))
                return false;
            name.remove_prefix(1);
            break;
        }
    }
}

}  // namespace

bool WildcardMatch(StringView pattern, StringView name, WildcardMode mode, usize length)
{
    return Match(pattern, name.substr(0, std::min(length, name.size())), mode);
}

bool IsVolumeReadOnly(EfiSimpleFileSystemProtocol* fileSystem)
{
    EfiFileProtocol* root = nullptr;
    if (!fileSystem || Failed(fileSystem->OpenVolume(fileSystem, &root)) || !root)
        return true;
    bool readOnly = true;
    usize size = 0;
    if (root->GetInfo(root, &EfiFileSystemInfo::Id, &size, nullptr) == EFI_BUFFER_TOO_SMALL &&
        size >= sizeof(EfiFileSystemInfo) - sizeof(char16_t)) {
        if (auto info = Buffer::Allocate(size)) {
            if (Succeeded(root->GetInfo(root, &EfiFileSystemInfo::Id, &size, info->data())))
                readOnly = reinterpret_cast<const EfiFileSystemInfo*>(info->data())->readOnly;
        }
    }
    root->Close(root);
    return readOnly;
}

String GetVolumeDisplayName(EfiHandle volume, const EfiDevicePath* raw)
{
    const DevicePath path = DevicePath::Clone(raw);
    String disk = FindControllerName(WholeDisk(volume, path)).value_or(String());
    // A stick whose drivers give no name is named by its own descriptors.
    if (disk.empty() && path.Contains(NodeKind::Usb)) {
        if (const auto usb = LocateDevicePath(EfiUsbIoProtocol::Id, path)) {
            if (auto* io = FindProtocol<EfiUsbIoProtocol>(usb->handle))
                disk = UsbDeviceName(*io);
        }
    }
    while (!disk.empty() && disk.back() == u' ')
        disk.pop_back();
    const u32 partition =
        path.Find<HardDriveNode>().transform([](const auto& node) { return node.partitionNumber; }).value_or(0);
    String name = FormatString(u"%s (Partition %d)", disk, partition);
    if (name.size() > VolumeNameLength)
        name.resize(VolumeNameLength);
    return name;
}

Result<std::vector<VolumeRecord>> EnumerateVolumes(bool forSaving)
{
    const auto handles = TRY(LocateHandles(EfiSimpleFileSystemProtocol::Id));
    std::vector<VolumeRecord> volumes;
    for (EfiHandle handle : handles) {
        auto* path = FindProtocol<EfiDevicePath>(handle);
        auto* fileSystem = FindProtocol<EfiSimpleFileSystemProtocol>(handle);
        if (!path || !fileSystem)
            continue;
        if (forSaving && IsVolumeReadOnly(fileSystem))
            continue;
        const DevicePath walked = DevicePath::Clone(path);
        volumes.push_back({.handle = handle,
                           .name = GetVolumeDisplayName(handle, path),
                           .isUsb = walked.Contains(NodeKind::Usb),
                           .fileSystem = fileSystem});
    }
    return volumes;
}

EFI_STATUS ListDirectory(const File& folder, std::vector<DirectoryEntry>& entries, StringView filter)
{
    entries.clear();
    const DirectoryEntry self = TRY(folder.Info());
    if (!self.isDirectory)
        return EFI_INVALID_PARAMETER;
    // The way back is there whatever the folder's read gives, so that a folder that cannot be listed can be left.
    if (!self.name.empty() && self.name != u"\\")
        entries.push_back({.name = u"..", .isDirectory = true});
    // The rows are never left standing for entries that a failed read could not vouch for.
    auto listed = folder.List();
    if (!listed)
        return listed.error();
    std::vector<DirectoryEntry> files;
    for (DirectoryEntry& entry : *listed) {
        if (entry.isHidden)
            continue;
        if (entry.isDirectory) {
            if (entry.name != u"." && entry.name != u"..")
                entries.push_back(std::move(entry));
        } else if (WildcardMatch(filter, entry.name)) {
            files.push_back(std::move(entry));
        }
    }
    std::ranges::move(files, std::back_inserter(entries));
    return EFI_SUCCESS;
}

void PushDirectory(DirectoryStack& stack, File folder, u16 index)
{
    if (!stack.empty())
        stack.back().savedIndex = index;
    stack.push_back({.folder = std::move(folder)});
}
