#include "tools/copydriver/CopyDriverTool.h"

#include <atomic>
#include <memory>
#include <vector>

#include "PostServicesProtocol.h"
#include "core/support/DeviceNames.h"
#include "core/support/DevicePath.h"
#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "post/PostServices.h"
#include "render/Layer.h"
#include "strings/CopyDriver.h"
#include "tools/ToolScreen.h"
#include "uefi/BlockIo.h"
#include "uefi/SimpleFileSystem.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/PopupList.h"

namespace {

constinit CopyDriverToolProtocol ownInterface{.RunCopyDriver = RunCopyDriver};

constexpr usize CopyChunk = 4096;
// Deeper folders than any driver disc has are taken for a loop in a damaged file system.
constexpr usize MaximumFolderDepth = 32;

// The box that names the file being copied, and the clock under it, which a one-second timer asks to be redrawn:
// the copy loop draws between its chunks, never the timer.
class CopyProgress {
public:
    EFI_STATUS Open()
    {
        auto box = std::make_unique<MessageBoxWindow>();
        TRY(box->Initialize(LoadHiiString(Str::CopyDriverTitle), LoadHiiString(Str::CopyDriverCopying)));
        TRY(box->SetType(0));
        clock_ = FindSetupClockFrame();
        timer_ = TRY(Event::CreateTimer([this] { redrawDue_ = true; }, Tpl::Notify));
        TRY(timer_.SetTimer(TimerType::Periodic, Seconds(1)));
        box_ = std::move(box);
        Redraw();
        return EFI_SUCCESS;
    }

    void Show(const String& name)
    {
        if (!box_)
            return;
        box_->SetMessage(name);
        box_->drawn = false;
        Redraw();
    }

    void Poll()
    {
        if (box_ && redrawDue_.exchange(false)) {
            RefreshSetupClock(clock_);
            FlushLayers();
        }
    }

private:
    void Redraw()
    {
        box_->Draw();
        RefreshSetupClock(clock_);
        FlushLayers();
    }

    std::unique_ptr<MessageBoxWindow> box_;
    FrameObject* clock_ = nullptr;
    std::atomic<bool> redrawDue_ = false;
    Event timer_;
};

void ConnectRemovableMedia()
{
    for (const EfiHandle handle : HandlesWith<EfiBlockIoProtocol>()) {
        const auto* blockIo = FindProtocol<EfiBlockIoProtocol>(handle);
        if (blockIo && blockIo->media && blockIo->media->removableMedia)
            BootServices().ConnectController(handle, nullptr, nullptr, true);
    }
}

bool PathHolds(EfiHandle handle, NodeKind kind)
{
    const auto path = DevicePath::OfHandle(handle);
    return path && path->Contains(kind);
}

// The disk that holds a partition: the handle of its path without the last node, when one has Block IO.
EfiHandle WholeDiskOf(EfiHandle volume)
{
    const auto path = DevicePath::OfHandle(volume);
    const auto disk = path ? TrimLastDevicePathNode(*path) : std::nullopt;
    if (!disk)
        return volume;
    const auto located = LocateDevicePath(EfiBlockIoProtocol::Id, *disk);
    return located && located->remaining.Empty() ? located->handle : volume;
}

// The disk's name as its driver gives it; else the volume's label, which the user gave it; else where it sits.
String VolumeName(EfiHandle volume)
{
    if (auto name = FindControllerName(WholeDiskOf(volume)))
        return *name;
    if (const auto root = File::OpenVolume(volume))
        if (auto label = root->VolumeLabel(); label && !label->empty())
            return *label;
    return DevicePathToSimpleText(DevicePath::OfHandle(volume).value_or(DevicePath()));
}

EFI_STATUS ShowFailure(StringId message, EFI_STATUS status)
{
    ShowMessageBoxByIds(Str::CopyDriverTitle, message, u8(MessageBoxType::Ok));
    return status;
}

EFI_STATUS CopyOneFile(const File& source, const DirectoryEntry& entry, const File& destination,
                       const std::function<void(const String&)>& copying, CopyProgress* progress)
{
    // A namesake goes first, read-only or not: the copy replaces without asking.
    if (auto old = destination.Open(entry.name)) {
        if (TRY(old->Info()).isReadOnly)
            TRY(old->SetReadOnly(false));
        old->Close();
        auto writable = TRY(destination.OpenForWriting(entry.name));
        TRY(writable.Delete());
    }
    auto target = TRY(destination.Create(entry.name));
    if (copying)
        copying(entry.name);
    std::vector<u8> chunk(CopyChunk);
    for (;;) {
        const usize read = TRY(source.Read(chunk));
        if (read == 0)
            break;
        TRY(target.Write(Bytes(chunk).first(read)));
        if (progress)
            progress->Poll();
    }
    TRY(target.Flush());
    return EFI_SUCCESS;
}

EFI_STATUS CopyTree(const File& source, const File& destination, const std::function<void(const String&)>& copying,
                    CopyProgress* progress, usize depth)
{
    if (depth > MaximumFolderDepth)
        return EFI_VOLUME_CORRUPTED;
    const DirectoryEntry self = TRY(source.Info());
    if (!self.isDirectory)
        return EFI_SUCCESS;
    for (const DirectoryEntry& entry : TRY(source.List())) {
        if (entry.name == u"." || entry.name == u"..")
            continue;
        auto from = TRY(source.Open(entry.name));
        if (entry.isDirectory) {
            auto to = TRY(destination.CreateDirectory(entry.name));
            TRY(CopyTree(from, to, copying, progress, depth + 1));
        } else {
            TRY(CopyOneFile(from, entry, destination, copying, progress));
        }
    }
    return EFI_SUCCESS;
}

EFI_STATUS CopyDriverFolder(EfiHandle sourceVolume, EfiHandle destinationVolume)
{
    const File sourceRoot = TRY(File::OpenVolume(sourceVolume));
    const File destinationRoot = TRY(File::OpenVolume(destinationVolume));
    const File folder = TRY(sourceRoot.Open(DriverFolderName));
    // Without the box the copy runs all the same.
    CopyProgress progress;
    const bool shown = Succeeded(progress.Open());
    return CopyTree(
        folder, destinationRoot, [&](const String& name) { progress.Show(name); }, shown ? &progress : nullptr, 0);
}

}  // namespace

void InstallCopyDriverTool()
{
    InstallProtocolOnce(ownInterface);
}

bool IsSupportDiscVolume(EfiHandle volume)
{
    if (!PathHolds(volume, NodeKind::CdRom))
        return false;
    const auto root = File::OpenVolume(volume);
    return root && root->Exists(DriverFolderName);
}

bool IsUsbVolume(EfiHandle volume)
{
    return PathHolds(volume, NodeKind::Usb);
}

Result<EfiHandle> SelectCopyVolume(bool askUser, VolumeFilter filter)
{
    std::vector<EfiHandle> volumes;
    for (const EfiHandle handle : HandlesWith<EfiSimpleFileSystemProtocol>())
        if (filter(handle))
            volumes.push_back(handle);
    if (volumes.empty() || volumes.size() > PopupMaximumRows)
        return Error(EFI_UNSUPPORTED);
    if (!askUser)
        return volumes.back();
    std::vector<PopupItem> items(volumes.size());
    for (usize i = 0; i < volumes.size(); ++i)
        items[i].text = TRY(NewStringAllLanguages(OwnStrings(), VolumeName(volumes[i])));
    u16 selection = 0;
    TRY(RunPostPopupList(OwnStrings(), Str::CopyDriverSelectDisk, 0, items.data(), static_cast<u16>(items.size()),
                         &selection));
    if (selection >= volumes.size())
        return Error(EFI_ABORTED);
    return volumes[selection];
}

EFI_STATUS CopyDirectoryTree(const File& source, const File& destination,
                             const std::function<void(const String&)>& copying)
{
    return CopyTree(source, destination, copying, nullptr, 0);
}

EFI_STATUS EFIAPI RunCopyDriver()
{
    TRY(LocateProtocol<PostServicesProtocol>());
    ConnectRemovableMedia();
    const auto source = SelectCopyVolume(false, IsSupportDiscVolume);
    if (!source)
        return ShowFailure(Str::CopyDriverInsertCd, source.error());
    const auto destination = SelectCopyVolume(true, IsUsbVolume);
    if (!destination)
        return destination.error() == EFI_ABORTED ? EFI_ABORTED
                                                  : ShowFailure(Str::CopyDriverConnectUsb, destination.error());
    const EFI_STATUS status = CopyDriverFolder(*source, *destination);
    return Failed(status) ? ShowFailure(Str::CopyDriverFailed, status) : EFI_SUCCESS;
}
