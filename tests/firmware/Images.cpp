// Images: the entry points of our own code, linked in, each run with an image handle and a Loaded Image protocol as
// the firmware's loader would give it. An entry that fails must leave nothing behind; the firmware checks.
#include <csetjmp>
#include <cstring>

#include "tests/firmware/Boot.h"
#include "tests/firmware/DevicePaths.h"
#include "tests/firmware/Fiber.h"
#include "tests/firmware/Machine.h"
#include "tests/firmware/Misuse.h"
#include "uefi/HiiDatabase.h"
#include "uefi/SimpleFileSystem.h"

namespace hosted {

EfiHandle Boot::CreateImage(EntryPoint entry, EfiHandle parent, EfiHandle device, std::vector<u8> filePath)
{
    auto image = std::make_unique<Image>();
    image->entry = entry;
    image->filePath = std::move(filePath);
    image->loaded = {
        .revision = EfiLoadedImageProtocol::Revision,
        .parentHandle = parent,
        .systemTable = &systemTable,
        .deviceHandle = device,
        .filePath = image->filePath.empty() ? nullptr : AsPath(image->filePath),
        .imageBase = reinterpret_cast<void*>(entry),
        .imageSize = 0x10000,
        .imageCodeType = MemoryType::BootServicesCode,
        .imageDataType = MemoryType::BootServicesData,
        .Unload = nullptr,
    };
    protocols.Install(&image->handle, &EfiLoadedImageProtocol::Id, InterfaceType::Native, &image->loaded);
    // The whole path the image came from: its device's, then the file's.
    const auto* devicePath =
        device ? static_cast<const EfiDevicePath*>(protocols.Find(device, EfiDevicePath::Id)) : nullptr;
    if (devicePath || !image->filePath.empty()) {
        PathBuilder whole = devicePath ? PathBuilder(devicePath) : PathBuilder();
        for (const EfiDevicePath* node = image->loaded.filePath; node && !IsEndOfPath(node); node = NextNode(node))
            whole.Node(
                static_cast<NodeKind>(static_cast<u16>(node->kind)),
                {reinterpret_cast<const u8*>(node) + sizeof(EfiDevicePath), NodeLength(node) - sizeof(EfiDevicePath)});
        image->wholePath = whole.Build();
        protocols.Install(&image->handle, &EfiLoadedImageDevicePathProtocol::Id, InterfaceType::Native,
                          image->wholePath.data());
    }
    images_.push_back(std::move(image));
    return images_.back()->handle;
}

Boot::Image* Boot::FindImage(EfiHandle handle)
{
    for (const auto& image : images_) {
        if (image->handle == handle)
            return image.get();
    }
    return nullptr;
}

bool Boot::HasResidentImage() const
{
    // An image whose entry is still running holds its memory as much as one that has returned.
    return std::ranges::any_of(images_, [](const auto& image) { return image->resident || image->exit; });
}

EFI_STATUS Boot::LoadImage(bool, EfiHandle parent, const EfiDevicePath* path, const void* source, usize size,
                           EfiHandle* handle)
{
    if (!events.CheckTpl("LoadImage", Tpl::Callback))
        return EFI_UNSUPPORTED;
    if (!handle || !FindImage(parent))
        return EFI_INVALID_PARAMETER;
    std::vector<u8> bytes;
    if (source) {
        bytes.assign(static_cast<const u8*>(source), static_cast<const u8*>(source) + size);
    } else if (path) {
        auto read = machine.ReadFileAt(path);
        if (!read)
            return read.error();
        bytes = std::move(*read);
    } else {
        return EFI_NOT_FOUND;
    }
    // Only a PE image is an image.
    if (bytes.size() < 2 || bytes[0] != 'M' || bytes[1] != 'Z')
        return EFI_UNSUPPORTED;
    // The image's device is the file system that has the file; the rest of the path names the file on it.
    std::vector<u8> filePath;
    EfiHandle device = nullptr;
    if (path) {
        const EfiDevicePath* rest = path;
        if (Failed(protocols.LocateDevicePath(&EfiSimpleFileSystemProtocol::Id, &rest, &device)))
            rest = path;
        filePath = PathBuilder(rest).Build();
    }
    *handle = CreateImage(machine.ProgramFor(bytes), parent, device, std::move(filePath));
    FindImage(*handle)->bytes = std::move(bytes);
    return EFI_SUCCESS;
}

EFI_STATUS Boot::StartImage(EfiHandle handle, usize* exitDataSize, char16_t** exitData)
{
    if (!events.CheckTpl("StartImage", Tpl::Callback))
        return EFI_UNSUPPORTED;
    Image* image = FindImage(handle);
    if (!image || image->started)
        return EFI_INVALID_PARAMETER;
    if (exitDataSize)
        *exitDataSize = 0;
    if (exitData)
        *exitData = nullptr;
    image->started = true;
    if (!image->entry) {
        // An image of someone else's, such as an operating system's loader: this firmware cannot run it, and the
        // boot ends as if it had taken over the machine.
        handedOverTo = image->filePath;
        const auto* options = static_cast<const u8*>(image->loaded.loadOptions);
        handedOverOptions.assign(options, options ? options + image->loaded.loadOptionsSize : options);
        End(BootEnd::HandedOver);
    }

    const usize poolMark = pool.Mark();
    const usize eventMark = events.Mark();
    const usize protocolMark = protocols.Mark();
    const usize hiiMark = machine.HiiMark();

    std::jmp_buf exit;
    image->exit = &exit;
    image->fiber = Fiber::Current();
    EFI_STATUS status;
    if (setjmp(exit) == 0)
        status = image->entry(handle, &systemTable);
    else
        status = image->exitStatus;
    image->exit = nullptr;

    if (Succeeded(status)) {
        image->resident = true;
        return status;
    }

    // A failed entry is unloaded, and whatever it made must be gone with it.
    std::string left;
    for (const auto& block : pool.OutstandingSince(poolMark)) {
        left += "\n  a pool block of " + std::to_string(block.size) + " bytes";
        // Reported here, and not again at the end of the test.
        pool.KeepAtEnd(block.address);
    }
    for (const auto& event [[maybe_unused]] : events.OpenSince(eventMark))
        left += "\n  an event";
    for (const auto& installed : protocols.InstalledSince(protocolMark))
        left += "\n  a protocol interface, " + Hex(installed.protocol.data1) + "-...";
    left += machine.HiiLeftSince(hiiMark);
    if (!left.empty())
        ReportMisuse("StartImage", "the image's entry failed with " + StatusName(status) + " and left behind:" + left);
    UnloadFromHandle(*image);
    return status;
}

void Boot::UnloadFromHandle(Image& image)
{
    image.resident = false;
    // What the loader put on the handle goes with the image.
    if (void* packages = protocols.Find(image.handle, EfiHiiPackageListProtocol::Id))
        protocols.Uninstall(image.handle, &EfiHiiPackageListProtocol::Id, packages);
    if (!image.wholePath.empty())
        protocols.Uninstall(image.handle, &EfiLoadedImageDevicePathProtocol::Id, image.wholePath.data());
    protocols.Uninstall(image.handle, &EfiLoadedImageProtocol::Id, &image.loaded);
}

EFI_STATUS Boot::Exit(EfiHandle handle, EFI_STATUS status)
{
    Image* image = FindImage(handle);
    if (!image || !image->exit) {
        ReportMisuse("Exit", "is called for an image that is not running");
        return EFI_INVALID_PARAMETER;
    }
    // The entry can only be left from its own stack, not from a notification that interrupted it.
    if (image->fiber != Fiber::Current()) {
        ReportMisuse("Exit", "is called from a notification function, not from the image's own code");
        return EFI_INVALID_PARAMETER;
    }
    image->exitStatus = status;
    // Nothing is unwound, as the firmware's Exit unwinds nothing: the entry is left where it stands.
    std::longjmp(*image->exit, 1);
}

EFI_STATUS Boot::UnloadImage(EfiHandle handle)
{
    Image* image = FindImage(handle);
    if (!image)
        return EFI_INVALID_PARAMETER;
    if (image->started) {
        // A started image decides itself whether it can go.
        if (!image->loaded.Unload)
            return EFI_UNSUPPORTED;
        const EFI_STATUS status = image->loaded.Unload(handle);
        if (Failed(status))
            return status;
    }
    UnloadFromHandle(*image);
    return EFI_SUCCESS;
}

EFI_STATUS Boot::ExitBootServices(EfiHandle image, usize mapKey)
{
    if (!FindImage(image))
        return EFI_INVALID_PARAMETER;
    usize size = 0;
    usize key = 0;
    usize descriptorSize = 0;
    u32 version = 0;
    pool.GetMemoryMap(&size, nullptr, &key, &descriptorSize, &version);
    std::vector<u8> map(size);
    pool.GetMemoryMap(&size, map.data(), &key, &descriptorSize, &version);
    if (mapKey != key)
        return EFI_INVALID_PARAMETER;
    events.SignalGroup(ExitBootServicesEventGroup);
    handedOverTo = FindImage(image)->filePath;
    End(BootEnd::HandedOver);
}

}  // namespace hosted
