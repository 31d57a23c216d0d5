#include "update/disk/DiskUpdate.h"

#include <algorithm>

#include "core/support/ByteReader.h"
#include "core/support/Event.h"
#include "core/support/File.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Nvram.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "platform/BoardInfo.h"
#include "post/BootPassword.h"
#include "render/GraphicsContext.h"
#include "render/GraphicsScreen.h"
#include "render/Layer.h"
#include "render/Pointer.h"
#include "strings/FirmwareUpdate.h"
#include "strings/InternetUpdate.h"
#include "uefi/BlockIo.h"
#include "uefi/DxeServices.h"
#include "uefi/FirmwareFileSystem.h"
#include "uefi/FirmwareVolume2.h"
#include "uefi/SimpleFileSystem.h"
#include "uefi/SimpleTextIn.h"
#include "uefi/SystemTable.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/BoxScreen.h"
#include "ui/dialogs/MessageBox.h"
#include "update/disk/DiskImageList.h"
#include "update/disk/ScanBox.h"
#include "update/engine/UpdateEngine.h"
#include "update/flash/FlashPlatform.h"
#include "update/flash/FlashScreens.h"
#include "update/handoff/UpdateRequests.h"

namespace {

constexpr StringView ModelPrefix = u"Q58TRX";
constexpr StringView ProjectPrefix = u"K3390";

constexpr Guid FlashToolFile = "4E304BC0-3B03-4A97-BB55-91375189A31D"_guid;
constexpr usize FlashToolVolumeOffset = 0x250000;
constexpr usize ProgramAttempts = 3;

constexpr Duration FirstEscPoll = Milliseconds(500);
constexpr Duration LaterEscPoll = Milliseconds(200);

bool MatchesPrefix(StringView name, StringView prefix)
{
    if (name.size() < prefix.size())
        return false;
    for (usize i = 0; i < prefix.size(); ++i) {
        if (ToUpper(name[i]) != prefix[i])
            return false;
    }
    return true;
}

// Removable media are read once, so that a stick put in since the last look shows its file system.
Result<PoolArray<EfiHandle>> LocateFileSystems()
{
    if (auto blockHandles = LocateHandles(EfiBlockIoProtocol::Id)) {
        for (const EfiHandle handle : *blockHandles) {
            auto* blocks = FindProtocol<EfiBlockIoProtocol>(handle);
            if (!blocks || !blocks->media || !blocks->media->removableMedia)
                continue;
            auto block = TRY(Buffer::Allocate(std::max<u32>(blocks->media->blockSize, 1)));
            static_cast<void>(blocks->ReadBlocks(blocks, blocks->media->mediaId, 0, block.size(), block.data()));
        }
    }
    return LocateHandles(EfiSimpleFileSystemProtocol::Id);
}

bool IsRemovable(EfiHandle handle)
{
    const auto* blocks = FindProtocol<EfiBlockIoProtocol>(handle);
    return blocks && blocks->media && blocks->media->removableMedia;
}

void SearchDirectory(const File& directory, const String& path, bool recurse, EfiHandle volume)
{
    DiskImageList& list = DiskImages();
    auto entries = directory.List();
    if (!entries)
        return;
    for (const DirectoryEntry& entry : *entries) {
        if (list.stopRequested)
            return;
        if (entry.isHidden || entry.isSystem || entry.name.empty() || entry.name.front() == u'.')
            continue;
        const String entryPath = JoinPath(path, entry.name);
        if (entry.isDirectory) {
            // Fixed disks are searched in their root only.
            if (path == u"\\" && !recurse)
                continue;
            auto folder = directory.Open(entry.name);
            if (!folder)
                return;
            ShowScanPath(entryPath);
            SearchDirectory(*folder, entryPath, recurse, volume);
            continue;
        }
        ShowScanPath(entryPath);
        if (!(MatchesPrefix(entry.name, ModelPrefix) || MatchesPrefix(entry.name, ProjectPrefix)) ||
            entry.size < FlashSize || list.images.size() >= MostListedImages)
            continue;
        auto file = directory.Open(entry.name);
        if (!file)
            return;
        auto contents = file->ReadAll();
        if (!contents)
            return;
        const auto image = LocateImage(contents->AsBytes());
        if (!image)
            continue;
        if (const auto version = IsImageForThisBoard(*image)) {
            list.images.push_back({.path = entryPath,
                                   .displayName = FormatImageDisplayName(entryPath, *version),
                                   .version = *version,
                                   .volume = volume});
        }
    }
}

void PollEscDuringScan(Event& timer)
{
    EfiSimpleTextInputProtocol* in = SystemTable().conIn;
    EfiInputKey key{};
    if (in && Succeeded(in->ReadKeyStroke(in, &key)) && key.scanCode == ScanCode::Escape)
        DiskImages().stopRequested = true;
    static_cast<void>(timer.SetTimer(TimerType::Relative, LaterEscPoll));
}

EFI_STATUS ScanForImages()
{
    DiskImageList& list = DiskImages();
    list.images.clear();
    list.order.clear();
    list.selected = NoImageSelected;
    auto volumes = LocateFileSystems();
    if (!volumes || volumes->empty())
        return EFI_NO_MEDIA;
    {
        const ScanBox box;
        list.stopRequested = false;
        Event poll;
        if (auto timer = Event::CreateTimer([&poll] { PollEscDuringScan(poll); }, Tpl::Notify)) {
            poll = std::move(*timer);
            static_cast<void>(poll.SetTimer(TimerType::Relative, FirstEscPoll));
        }
        for (const EfiHandle volume : *volumes) {
            if (list.stopRequested)
                break;
            if (auto root = File::OpenVolume(volume))
                SearchDirectory(*root, u"\\", IsRemovable(volume), volume);
        }
    }
    if (list.images.empty())
        return EFI_NOT_FOUND;
    for (usize i = 0; i < list.images.size(); ++i)
        list.order.push_back(static_cast<u8>(i));
    // Images of one version keep the order in which they were found.
    std::ranges::sort(list.order, [&list](u8 a, u8 b) {
        const u32 first = VersionNumber(list.images[a].version);
        const u32 second = VersionNumber(list.images[b].version);
        return first != second ? first > second : a < b;
    });
    static_cast<void>(RunRomSelectionDialog());
    return EFI_SUCCESS;
}

std::optional<FirmwareFile> LoadFromVolume(EfiHandle volume, const String& path, bool checkBoard, bool& outOfMemory)
{
    auto root = File::OpenVolume(volume);
    if (!root)
        return std::nullopt;
    auto file = root->Open(path);
    if (!file)
        return std::nullopt;
    auto contents = file->ReadAll();
    if (!contents) {
        outOfMemory = contents.error() == EFI_OUT_OF_RESOURCES;
        return std::nullopt;
    }
    const auto image = LocateImage(contents->AsBytes());
    if (!image || (checkBoard && !IsImageForThisBoard(*image)))
        return std::nullopt;
    // The spans point into the buffer's memory, which moving the buffer does not move.
    return FirmwareFile{.file = std::move(*contents), .image = *image};
}

// The image's flash tool: the first application in the volume inside the ROM image (or in the volume nested in that
// one), loaded but not started.
EFI_STATUS ProcessVolume(EfiDxeServices& dxe, MutableBytes volume, EfiHandle& handle)
{
    const auto header = TRY(ReadAt<EfiFirmwareVolumeHeader>(volume));
    if (header.signature != FirmwareVolumeSignature || header.fvLength < sizeof(header) ||
        header.fvLength > volume.size())
        return EFI_VOLUME_CORRUPTED;
    // The dispatcher takes a volume only once: while it looks at this copy, its name is not the one it was given
    // before.
    u8* counter = nullptr;
    if (header.extHeaderOffset != 0) {
        if (header.extHeaderOffset > header.fvLength - sizeof(u32))
            return EFI_VOLUME_CORRUPTED;
        counter = volume.data() + header.extHeaderOffset;
    }
    const auto bump = [counter](i32 by) {
        if (!counter)
            return;
        u32 value = 0;
        std::memcpy(&value, counter, sizeof(value));
        value += static_cast<u32>(by);
        std::memcpy(counter, &value, sizeof(value));
    };
    bump(1);
    const EFI_STATUS status = dxe.ProcessFirmwareVolume(volume.data(), static_cast<usize>(header.fvLength), &handle);
    bump(-1);
    return status;
}

Result<EfiHandle> LoadFlashToolFromImage(MutableBytes rom)
{
    if (rom.size() <= FlashToolVolumeOffset)
        return Error(EFI_NOT_FOUND);
    auto* dxe = static_cast<EfiDxeServices*>(FindConfigurationTable(EfiDxeServices::Id));
    if (!dxe)
        return Error(EFI_NOT_FOUND);
    EfiHandle volumeHandle = nullptr;
    TRY(ProcessVolume(*dxe, rom.subspan(FlashToolVolumeOffset), volumeHandle));
    EfiFirmwareVolume2Protocol* volume = TRY(HandleProtocol<EfiFirmwareVolume2Protocol>(volumeHandle));

    auto key = TRY(Buffer::Allocate(volume->keySize));
    FvFileType type = FvFileType::FirmwareVolumeImage;
    Guid name{};
    FvFileAttributes attributes{};
    usize size = 0;
    void* nested = nullptr;
    usize nestedSize = 0;
    u32 authentication = 0;
    if (Succeeded(volume->GetNextFile(volume, key.data(), &type, &name, &attributes, &size)) &&
        Succeeded(volume->ReadSection(volume, &name, SectionType::FirmwareVolumeImage, 0, &nested, &nestedSize,
                                      &authentication))) {
        // The nested volume must stay where the dispatcher found it.
        EfiHandle nestedHandle = nullptr;
        TRY(ProcessVolume(*dxe, {static_cast<u8*>(nested), nestedSize}, nestedHandle));
        if (auto inner = HandleProtocol<EfiFirmwareVolume2Protocol>(nestedHandle))
            volume = *inner;
    }
    void* section = nullptr;
    usize sectionSize = 0;
    TRY(volume->ReadSection(volume, &FlashToolFile, SectionType::Pe32, 0, &section, &sectionSize, &authentication));
    const PoolPtr<void> owned(section);
    EfiHandle tool = nullptr;
    TRY(BootServices().LoadImage(false, ImageHandle(), nullptr, section, sectionSize, &tool));
    return tool;
}

}  // namespace

DiskImageList& DiskImages()
{
    static DiskImageList list;
    return list;
}

String JoinPath(const String& directory, const String& name)
{
    return directory == u"\\" ? directory + name : directory + u"\\" + name;
}

String FormatImageDisplayName(const String& path, u32 version)
{
    const auto letter = static_cast<char16_t>(static_cast<u8>(version >> 24));
    const u32 major = (version >> 16) & 0xFF;
    const u32 minor = (version >> 8) & 0xFF;
    const u8 suffix = static_cast<u8>(version);
    if (suffix > u8('0') && suffix < 0x80)
        return FormatString(u"%s (%c%d.%02d%c)", path.c_str(), letter, major, minor, static_cast<char16_t>(suffix));
    return FormatString(u"%s (%c%d.%02d)", path.c_str(), letter, major, minor);
}

Result<ImageVersion> ReadImageBoardVersion(Bytes rom)
{
    const BoardInfoProtocol* board = TRY(LocateProtocol<BoardInfoProtocol>());
    return FindBoardRecord(rom, board->boardTag, board->modelName);
}

std::optional<u32> IsImageForThisBoard(const ImageInFile& image)
{
    const u32 running = GetBoardBiosVersion();
    const auto version = ReadImageBoardVersion(image.rom);
    if (!version || running < version->required)
        return std::nullopt;
    return version->version;
}

std::optional<FirmwareFile> LoadImageFile(const String& path, bool checkBoard, EfiHandle volume)
{
    bool outOfMemory = false;
    if (volume)
        return LoadFromVolume(volume, path, checkBoard, outOfMemory);
    auto volumes = LocateFileSystems();
    if (!volumes)
        return std::nullopt;
    for (const EfiHandle each : *volumes) {
        if (auto loaded = LoadFromVolume(each, path, checkBoard, outOfMemory))
            return loaded;
        if (outOfMemory)
            return std::nullopt;
    }
    return std::nullopt;
}

Result<ImageCheck> CheckSecureFlash(usize size, u8*& image)
{
    UpdateEngineProtocol* engine = FindUpdateEngine();
    if (!image || !engine)
        return Error(EFI_PROTOCOL_ERROR);
    EFI_STATUS status = EFI_SECURITY_VIOLATION;
    if (size == FlashSize) {
        u64 result = 0;
        status = engine->Verify ? engine->Verify(&image, &result) : EFI_UNSUPPORTED;
        if (Succeeded(status) && image)
            return ImageCheck::Verified;
    } else if (LocateImage({image, size}).transform([](const ImageInFile& in) { return in.shape; }) ==
               ImageShape::Capsule) {
        return ImageCheck::Capsule;
    }
    ShowMessageBoxByIds(Str::DovraFlash, Str::SecureFlashCheckFail, u8(MessageBoxType::Ok));
    return Error(Failed(status) ? status : EFI_SECURITY_VIOLATION);
}

EFI_STATUS ProgramImage(bool toolAllowed)
{
    UpdateEngineProtocol* engine = FindUpdateEngine();
    if (!engine || !engine->image || !engine->Program)
        return EFI_PROTOCOL_ERROR;
    const MutableBytes rom{engine->image, FlashSize};
    const u32 running = GetBoardBiosVersion();
    EfiHandle tool = nullptr;
    if (toolAllowed) {
        const auto version = ReadImageBoardVersion(rom);
        if (version && running >= version->required && VersionNumber(version->version) >= running) {
            if (auto loaded = LoadFlashToolFromImage(rom))
                tool = *loaded;
        }
    }
    EFI_STATUS status = EFI_DEVICE_ERROR;
    for (usize attempt = 0; attempt < ProgramAttempts; ++attempt) {
        if (tool) {
            if (Succeeded(BootServices().StartImage(tool, nullptr, nullptr)))
                return EFI_SUCCESS;
            BootServices().UnloadImage(tool);
            tool = nullptr;
        }
        status = engine->Program();
        if (Succeeded(status))
            return EFI_SUCCESS;
        DestroyProgressPopup();
        ShowMessageBoxByIds(Str::DovraFlash, Str::VerifyErrorFlashAgain, u8(MessageBoxType::Ok));
    }
    if (tool)
        BootServices().UnloadImage(tool);
    return status;
}

void FlashImageFile(const String& path, bool meReflash, EfiHandle volume)
{
    auto loaded = LoadImageFile(path, true, volume);
    if (!loaded)
        return;
    u8* image = loaded->image.image.data();
    const auto check = CheckSecureFlash(loaded->image.image.size(), image);
    if (!check)
        return;
    if (meReflash) {
        // The management engine's area is written on the next boot, after a global reset; only a request that was
        // stored may reset for it.
        if (Failed(StoreMeReflashRequest(path)))
            return;
        SetGpioPadOutputLow();
        GlobalReset();
    }
    const String title = LoadHiiString(Str::DovraFlash);
    UpdateEngineProtocol& engine = *FindUpdateEngine();
    NameEngineImage(engine, image, title.c_str(), path.c_str(), 0);
    const EFI_STATUS status = ProgramImage(*check == ImageCheck::Verified);
    if (GraphicsContext* graphics = Graphics()) {
        StartPointer();
        LinkMousePosition(graphics->pointerLink);
    }
    DestroyProgressPopup();
    if (Succeeded(status))
        ShowMessageBox(title, LoadHiiString(Str::InternetUpdateProgrammed), u8(MessageBoxType::Ok));
    ColdReset();
}

EFI_STATUS RunDiskUpdate(bool meReflash)
{
    DiskImageList& list = DiskImages();
    for (;;) {
        list.rescanRequested = false;
        const EFI_STATUS status = ScanForImages();
        if (status == EFI_NO_MEDIA || status == EFI_NOT_FOUND) {
            ShowMessageBoxByIds(Str::DovraFlash, status == EFI_NO_MEDIA ? Str::NoSupportedDevice : Str::NoImageFile,
                                u8(MessageBoxType::Ok));
        }
        if (!list.rescanRequested)
            break;
    }
    if (list.selected < list.Count()) {
        const FoundImage chosen = list.AtPlace(list.selected);
        FlashImageFile(chosen.path, meReflash, chosen.volume);
    }
    return EFI_SUCCESS;
}

EFI_STATUS RunDiskUpdateBootFlow(const BootFlowRow&)
{
    Post().state = PostState::BootMenu;
    CheckBootPassword(true);
    OpenFlashScreen();
    RunDiskUpdate(false);
    CloseGraphicsScreen();
    return EFI_SUCCESS;
}
