#include "post/Launcher.h"

#include <array>
#include <optional>

#include "core/setup/DriverHealth.h"
#include "core/support/Firmware.h"
#include "core/support/Hooks.h"
#include "core/support/Nvram.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "core/support/Scoped.h"
#include "core/support/StatusCodes.h"
#include "platform/BootLaunchHook.h"
#include "post/BgrtTable.h"
#include "post/BootOptions.h"
#include "post/LegacyBoot.h"
#include "post/PostScreen.h"
#include "post/TextShadowScreen.h"
#include "uefi/BlockIo.h"
#include "uefi/DiskIo.h"
#include "uefi/FirmwareVolume2.h"
#include "uefi/LoadedImage.h"
#include "uefi/SimpleFileSystem.h"
#include "uefi/SimpleTextOut.h"
#include "uefi/UsbIo.h"

namespace {

constexpr usize WhiteOnBlack = TextAttribute(TextColor::White, TextColor::Black);
// The shell interfaces that a started image may bring up: the old one and today's.
constexpr Guid OldShellInterface = "47C7B223-C42A-11D2-8E57-00A0C969723B"_guid;
constexpr Guid ShellProtocol = "6302D008-7F9B-4F30-87AC-60C9FEF5DA4E"_guid;

bool IsLegacyPath(const DevicePath& path)
{
    const auto nodes = path.Nodes();
    // The type's high bit is a flag of old BBS paths, not part of the type.
    return !nodes.empty() && (static_cast<u8>(nodes.front().Type()) & 0x7F) == static_cast<u8>(NodeType::Bbs) &&
           nodes.front().Subtype() == 1;
}

// Puts the POST state back on every way out of a launch that returns.
class PostStateRestorer {
public:
    PostStateRestorer() : saved_(Post().state.exchange(PostState::Booting)) {}
    ~PostStateRestorer()
    {
        if (restore_)
            Post().state = saved_;
    }
    void Keep() { restore_ = false; }

private:
    PostState saved_;
    bool restore_ = true;
};

// Starts the image on the task priority of an application, as the firmware's own boot manager does, and gives the
// caller's priority back afterwards.
class ApplicationTpl {
public:
    ApplicationTpl() : was_(CurrentTpl())
    {
        if (was_ > Tpl::Application)
            BootServices().RestoreTpl(Tpl::Application);
    }
    ~ApplicationTpl()
    {
        if (was_ > Tpl::Application)
            BootServices().RaiseTpl(was_);
    }

private:
    Tpl was_;
};

// While an image runs: a shell that it starts takes the screen as text, so the logo and the table that describes it
// go, and the shell gets its cursor. The first shell to arrive ends the watch.
class ShellArrivalWatch : Pinned {
public:
    ShellArrivalWatch()
    {
        for (usize k = 0; k < watches_.size(); ++k) {
            if (auto event =
                    Event::CreateForProtocol(k == 0 ? OldShellInterface : ShellProtocol, [this] { OnArrival(); }))
                watches_[k] = *std::move(event);
        }
    }

private:
    void OnArrival()
    {
        InvalidateBgrt();
        FillScreenBlack();
        for (Event& watch : watches_)
            watch.Close();
        if (EfiSimpleTextOutputProtocol* out = SystemTable().conOut) {
            out->ClearScreen(out);
            out->EnableCursor(out, true);
        }
    }

    std::array<Event, 2> watches_;
};

// A returning image leaves the console as it liked it: what the next POST text shows is written anew, every cell.
void ForgetConsoleText()
{
    TextShadowScreen& shadow = ShadowScreen();
    if (shadow.onScreen)
        *shadow.onScreen = ShadowScreenCopy{};
    if (EfiSimpleTextOutputProtocol* out = SystemTable().conOut) {
        out->EnableCursor(out, false);
        out->SetAttribute(out, WhiteOnBlack);
        out->ClearScreen(out);
    }
    if (const TextScreenSize size = TextSize(); size.rows > 0)
        MarkShadowRowsDirty(0, size.rows - 1);
}

void ReportError(bool reportErrors, StatusCode code)
{
    if (reportErrors)
        SendStatusCode(StatusCodeKind::MajorError, code);
}

// LoadImage leaves a handle behind when the image failed a security check: it is never started, so it goes.
Result<EfiHandle> LoadImage(const DevicePath& path)
{
    EfiHandle image = nullptr;
    const EFI_STATUS status = BootServices().LoadImage(true, ImageHandle(), path.Raw(), nullptr, 0, &image);
    if (Failed(status)) {
        if (image)
            BootServices().UnloadImage(image);
        return Error(status);
    }
    return image;
}

// The file system that a path leads to when nothing is behind it: a USB device that the path names by its class or
// its serial number, or the volume at the path's end.
std::optional<EfiHandle> RemovableMediaVolume(const DevicePath& path)
{
    if (const auto usb = FindRemovableMediaBootHandle(path))
        return usb;
    const auto volume = LocateDevicePath(EfiSimpleFileSystemProtocol::Id, path);
    if (!volume || !volume->remaining.Empty())
        return std::nullopt;
    return volume->handle;
}

// The removable-media default on the file system that the path leads to.
Result<EfiHandle> LoadRemovableMediaDefault(const DevicePath& path)
{
    const auto volume = RemovableMediaVolume(path);
    if (!volume)
        return Error(EFI_NOT_FOUND);
    // Reading the first block wakes a medium that was changed since its driver last looked.
    if (auto* blocks = FindProtocol<EfiBlockIoProtocol>(*volume)) {
        if (auto block = Buffer::Allocate(blocks->media->blockSize))
            blocks->ReadBlocks(blocks, blocks->media->mediaId, 0, block->size(), block->data());
    }
    return LoadImage(BuildFileDevicePath(*volume, String(RemovableMediaBootFile)));
}

std::optional<String> SerialNumberOf(EfiUsbIoProtocol& usb, const EfiUsbDeviceDescriptor& device)
{
    if (device.strSerialNumber == 0)
        return std::nullopt;
    u16* languages = nullptr;
    u16 tableSize = 0;
    if (Failed(usb.UsbGetSupportedLanguages(&usb, &languages, &tableSize)) || !languages || tableSize < sizeof(u16))
        return std::nullopt;
    char16_t* text = nullptr;
    if (Failed(usb.UsbGetStringDescriptor(&usb, languages[0], device.strSerialNumber, &text)) || !text)
        return std::nullopt;
    String serial(text);
    FreePool(text);
    return serial;
}

// Each of the node's ids names the device's, or any (all ones).
bool ClassMatches(const UsbClassNode& node, u8 deviceClass, u8 subclass, u8 protocol, u16 vendor, u16 product)
{
    const auto same = [](auto wanted, auto actual, auto any) { return wanted == any || wanted == actual; };
    return same(node.vendor, vendor, u16{0xFFFF}) && same(node.product, product, u16{0xFFFF}) &&
           same(node.deviceClass, deviceClass, u8{0xFF}) && same(node.deviceSubclass, subclass, u8{0xFF}) &&
           same(node.deviceProtocol, protocol, u8{0xFF});
}

// The file systems that the drivers of the device's disk made on it.
std::vector<EfiHandle> VolumesOnDevice(EfiHandle device)
{
    std::vector<EfiHandle> volumes;
    EfiOpenProtocolInformation* entries = nullptr;
    usize count = 0;
    if (Failed(BootServices().OpenProtocolInformation(device, &EfiDiskIoProtocol::Id, &entries, &count)))
        return volumes;
    const auto owned = PoolArray<EfiOpenProtocolInformation>::Adopt(entries, count);
    for (const EfiOpenProtocolInformation& entry : owned) {
        if (entry.controller && FindProtocol<EfiSimpleFileSystemProtocol>(entry.controller) &&
            std::ranges::find(volumes, entry.controller) == volumes.end())
            volumes.push_back(entry.controller);
    }
    return volumes;
}

Result<EfiHandle> LoadWithFallbacks(const DevicePath& path)
{
    auto image = LoadImage(path);
    if (!image && Succeeded(RepairDriverHealth(path)))
        image = LoadImage(path);
    if (!image)
        image = LoadRemovableMediaDefault(path);
    return image;
}

// An image starts on the screen mode of the logo that the engine drew, whatever setup or a menu chose since.
void RestoreLogoScreenMode()
{
    const PostScreenState& screen = PostScreen();
    if (screen.logoWidth == 0 || screen.logoHeight == 0 || !LocateGopWithDevicePath())
        return;
    usize width = 0;
    usize height = 0;
    GetScreenResolution(width, height);
    if (width != screen.logoWidth || height != screen.logoHeight)
        ChooseClosestGopMode(screen.logoWidth, screen.logoHeight);
}

EFI_STATUS StartLoaded(EfiHandle image, Bytes optionalData, bool reportErrors)
{
    EfiSimpleTextOutputProtocol* out = SystemTable().conOut;
    if (out)
        out->EnableCursor(out, false);
    // The image reads its options while it runs; a copy of ours keeps them safe from a new collection that the image
    // may cause by calling back into us.
    auto options = Buffer::CopyOf(optionalData);
    if (!options) {
        BootServices().UnloadImage(image);
        return EFI_OUT_OF_RESOURCES;
    }
    if (auto* loaded = FindProtocol<EfiLoadedImageProtocol>(image)) {
        loaded->loadOptions = options->empty() ? nullptr : options->data();
        loaded->loadOptionsSize = static_cast<u32>(options->size());
    }
    CallHook(HookBeforeEfiBoot);
    RestoreLogoScreenMode();
    SignalProtocolEvent(Events::BootImageStart);
    EFI_STATUS status = EFI_SUCCESS;
    {
        const ShellArrivalWatch shell;
        status = BootServices().StartImage(image, nullptr, nullptr);
    }
    CallHook(HookAfterEfiBoot);
    SignalProtocolEvent(Events::BootImageReturn);
    // Whatever the image drew goes: the menu or setup that follows starts from a black screen.
    FillScreenBlack();
    if (Failed(status)) {
        ReportError(reportErrors, StatusCode::BootOptionStartError);
        ForgetConsoleText();
    } else {
        InvalidateBgrt();
    }
    return status;
}

EFI_STATUS LaunchEfiPath(const DevicePath& given, Bytes optionalData, bool reportErrors)
{
    const ApplicationTpl tpl;
    DevicePath path = given;
    if (const auto nodes = given.Nodes(); !nodes.empty() && nodes.front().kind == NodeKind::HardDrive) {
        auto expanded = ExpandShortFormHdPath(given);
        if (!expanded) {
            ReportError(reportErrors, StatusCode::BootOptionLoadError);
            return expanded.error();
        }
        path = *std::move(expanded);
    }
    const auto image = LoadWithFallbacks(path);
    if (!image) {
        ReportError(reportErrors, StatusCode::BootOptionLoadError);
        return image.error();
    }
    return StartLoaded(*image, optionalData, reportErrors);
}

EFI_STATUS LaunchLegacyPath(const DevicePath& path)
{
    // A legacy boot writes on the text screen: the logo and its table go first.
    if (ConsoleScreenModeProtocol* screenMode = PostScreen().screenMode) {
        ScreenMode mode = ScreenMode::Text;
        if (Succeeded(screenMode->GetMode(screenMode, &mode, nullptr, nullptr)) && mode == ScreenMode::Graphics) {
            screenMode->SetMode(screenMode, ScreenMode::Text);
            InvalidateBgrt();
        }
    }
    CallHook(HookBeforeLegacyBoot);
    UninstallBgrt();
    const EFI_STATUS status = LegacyBootDevice(path);
    ReinstallBgrtNotDisplayed();
    CallHook(HookAfterLegacyBoot);
    return status;
}

// Another driver boots: we only tell the others, and its status is the launch's.
EFI_STATUS HandOff(const DevicePath& path)
{
    const bool legacy = IsLegacyPath(path);
    if (legacy) {
        CallHook(HookBeforeLegacyBoot);
        UninstallBgrt();
    } else {
        CallHook(HookBeforeEfiBoot);
        RestoreLogoScreenMode();
        SignalProtocolEvent(Events::BootImageStart);
    }
    EFI_STATUS status = EFI_UNSUPPORTED;
    {
        std::optional<ShellArrivalWatch> shell;
        if (!legacy)
            shell.emplace();
        if (const auto* hook = FindProtocol<BootLaunchHookProtocol>())
            status = hook->Launch();
    }
    if (legacy)
        ReinstallBgrtNotDisplayed();
    SignalProtocolEvent(Events::BootImageReturn);
    return status;
}

}  // namespace

EFI_STATUS LaunchLoadOption(const DevicePath& path, Bytes optionalData, bool reportErrors)
{
    PostStateRestorer postState;
    TRY(SignalEventGroup(ReadyToBootEventGroup));
    SendStatusCode(StatusCodeKind::Progress, StatusCode::ReadyToBoot);
    if (Post().requestedBootFlow.load() == BootFlow::HandOff) {
        postState.Keep();
        return HandOff(path);
    }
    SetTextSize(SetupTextSize.rows, SetupTextSize.columns);
    if (IsLegacyPath(path)) {
        const EFI_STATUS status = LaunchLegacyPath(path);
        SignalProtocolEvent(Events::BootImageReturn);
        return status;
    }
    return LaunchEfiPath(path, optionalData, reportErrors);
}

EFI_STATUS BootByOptionNumber(u16 number, std::span<const u16> order)
{
    const LoadOptionRecord* option = FindBootOption(number);
    if (!option)
        return EFI_NOT_FOUND;
    const auto path = DevicePath::Parse(option->devicePath);
    if (!path)
        return path.error();
    // A started image may collect the options anew: what is launched is copied first.
    const std::vector<u8> optionalData = option->optionalData;
    WriteVariable(Nv::BootCurrent, number);
    if (Post().requestedBootFlow.load() != BootFlow::HandOff)
        SetBbsBootPriorities(*option, order);
    const EFI_STATUS status = LaunchLoadOption(*path, optionalData, true);
    DeleteVariable(Nv::BootCurrent);
    return status;
}

EFI_STATUS LaunchBootMenuEntry(u16 index, bool expandLegacyGroups)
{
    CallHook(HookBeforeBootMenuEntry);
    if (BootOptionList().empty())
        return EFI_NOT_FOUND;
    const auto entry = MapBootMenuIndex(index, expandLegacyGroups, false);
    if (!entry)
        return expandLegacyGroups ? EFI_OUT_OF_RESOURCES : EFI_NOT_FOUND;
    const LoadOptionRecord& option = *entry->option;
    if (entry->device && Failed(PrioritizeLegacyDevice(option, *entry->device, true)))
        return EFI_UNSUPPORTED;
    const auto path = DevicePath::Parse(option.devicePath);
    if (!path)
        return path.error();
    const std::vector<u8> optionalData = option.optionalData;
    WriteVariable(Nv::BootCurrent, option.number);
    if (!entry->device && option.IsLegacy() && Failed(PrioritizeLegacyDevice(option, 0, false))) {
        DeleteVariable(Nv::BootCurrent);
        return EFI_UNSUPPORTED;
    }
    const EFI_STATUS status = LaunchLoadOption(*path, optionalData, true);
    DeleteVariable(Nv::BootCurrent);
    return status;
}

EFI_STATUS BootFileFromAnyVolume(const String& filePath)
{
    const auto volumes = LocateHandles(EfiSimpleFileSystemProtocol::Id);
    if (!volumes)
        return EFI_UNSUPPORTED;
    for (const EfiHandle volume : *volumes) {
        if (Succeeded(LaunchLoadOption(BuildFileDevicePath(volume, filePath), {}, false)))
            return EFI_SUCCESS;
    }
    return EFI_UNSUPPORTED;
}

EFI_STATUS BootFvFile(const Guid& fileName)
{
    // The list is taken anew for each attempt: a launch that returns may have changed it.
    for (usize next = 0;; ++next) {
        const auto volumes = HandlesWith<EfiFirmwareVolume2Protocol>();
        usize index = next;
        while (index < volumes.size() && !FindProtocol<EfiDevicePath>(volumes[index]))
            ++index;
        if (index >= volumes.size())
            return EFI_UNSUPPORTED;
        next = index;
        DevicePath path = DevicePath::Clone(FindProtocol<EfiDevicePath>(volumes[index]));
        path.AddNode(FirmwareFileNode{fileName});
        if (Succeeded(LaunchLoadOption(path, {}, false)))
            return EFI_SUCCESS;
    }
}

bool UsbDeviceMatches(const DevicePathNode& node, EfiUsbIoProtocol& usb)
{
    EfiUsbDeviceDescriptor device{};
    if (Failed(usb.UsbGetDeviceDescriptor(&usb, &device)))
        return false;
    if (const auto usbClass = node.As<UsbClassNode>()) {
        if (ClassMatches(*usbClass, device.deviceClass, device.deviceSubClass, device.deviceProtocol, device.idVendor,
                         device.idProduct))
            return true;
        // A device of class 0 leaves its class to each interface, where a mass-storage stick says what it is.
        EfiUsbInterfaceDescriptor interface{};
        return device.deviceClass == 0 && Succeeded(usb.UsbGetInterfaceDescriptor(&usb, &interface)) &&
               ClassMatches(*usbClass, interface.interfaceClass, interface.interfaceSubClass,
                            interface.interfaceProtocol, device.idVendor, device.idProduct);
    }
    if (node.kind != NodeKind::UsbWwid)
        return false;
    // Interface, vendor and product, then the serial number's characters.
    ByteReader in(node.data);
    const auto interfaceNumber = in.Read<u16>();
    const auto vendor = in.Read<u16>();
    const auto product = in.Read<u16>();
    if (!interfaceNumber || !vendor || !product || *vendor != device.idVendor || *product != device.idProduct)
        return false;
    String wanted;
    while (const auto character = in.Read<char16_t>()) {
        if (*character == u'\0')
            break;
        wanted.push_back(*character);
    }
    const auto serial = SerialNumberOf(usb, device);
    // A serial number on one side only names another device.
    if (wanted.empty() != (!serial || serial->empty()))
        return false;
    return !serial || *serial == wanted;
}

std::optional<EfiHandle> FindRemovableMediaBootHandle(const DevicePath& path)
{
    const auto nodes = path.Nodes();
    if (nodes.empty() || (nodes.front().kind != NodeKind::UsbClass && nodes.front().kind != NodeKind::UsbWwid))
        return std::nullopt;
    for (const EfiHandle device : HandlesWith<EfiUsbIoProtocol>()) {
        auto* usb = FindProtocol<EfiUsbIoProtocol>(device);
        if (!usb || !UsbDeviceMatches(nodes.front(), *usb))
            continue;
        for (const EfiHandle volume : VolumesOnDevice(device)) {
            // The loader is loaded only to see that it is there; the boot loads it again.
            if (const auto probe = LoadImage(BuildFileDevicePath(volume, String(RemovableMediaBootFile)))) {
                BootServices().UnloadImage(*probe);
                return volume;
            }
        }
    }
    return std::nullopt;
}

Result<DevicePath> ExpandShortFormHdPath(const DevicePath& path)
{
    const auto nodes = path.Nodes();
    const auto wanted = nodes.empty() ? std::nullopt : nodes.front().As<HardDriveNode>();
    if (!wanted)
        return Error(EFI_NOT_FOUND);
    DevicePath rest;
    for (const DevicePathNode& node : std::span(nodes).subspan(1))
        rest.AddNode(node.kind, node.data);
    const auto handles = LocateHandles(EfiBlockIoProtocol::Id);
    if (!handles)
        return Error(EFI_NOT_FOUND);
    for (const EfiHandle handle : *handles) {
        const auto* blocks = FindProtocol<EfiBlockIoProtocol>(handle);
        const auto partitionPath = DevicePath::OfHandle(handle);
        if (!blocks || !blocks->media->logicalPartition || !partitionPath)
            continue;
        const auto partitionNodes = partitionPath->Nodes();
        const auto last = partitionNodes.empty() ? std::nullopt : partitionNodes.back().As<HardDriveNode>();
        if (last && last->partitionNumber == wanted->partitionNumber && last->signatureType == wanted->signatureType &&
            last->signature == wanted->signature)
            return JoinDevicePaths(*partitionPath, rest);
    }
    return Error(EFI_NOT_FOUND);
}
