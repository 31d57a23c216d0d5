#include "core/support/FirmwareVolume.h"

#include "core/support/ByteReader.h"
#include "core/support/Protocols.h"
#include "uefi/FirmwareVolume2.h"
#include "uefi/LoadedImage.h"

namespace {

// One section as the volume allocated it.
Result<Buffer> ReadSectionInstance(const EfiFirmwareVolume2Protocol& volume, const Guid& file, SectionType type,
                                   usize instance)
{
    void* data = nullptr;
    usize size = 0;
    u32 authentication = 0;
    TRY(volume.ReadSection(&volume, &file, type, instance, &data, &size, &authentication));
    return Buffer::Adopt(static_cast<u8*>(data), size);
}

Result<Buffer> ReadFreeformSectionOf(const EfiFirmwareVolume2Protocol& volume, const Guid& file, const Guid& subtype)
{
    // A file may carry several freeform sections; their GUIDs tell them apart. The first instance that cannot be
    // read ends the search with its status, which for a file without the section is EFI_NOT_FOUND.
    for (usize instance = 0;; ++instance) {
        const Buffer section = TRY(ReadSectionInstance(volume, file, SectionType::FreeformSubtypeGuid, instance));
        const Bytes data = section.AsBytes();
        if (data.size() >= sizeof(Guid) && ReadAt<Guid>(data) == subtype)
            return Buffer::CopyOf(data.subspan(sizeof(Guid)));
    }
}

// The first volume that has the section. A volume that cannot read it (damaged, or refusing it) leaves the search to
// the next one; only a caller's buffer that is too small, or our own memory running out, ends it.
template <typename Read>
Result<Buffer> ReadFromAnyVolume(Read read)
{
    for (const EfiHandle handle : HandlesWith<EfiFirmwareVolume2Protocol>()) {
        const auto* volume = FindProtocol<EfiFirmwareVolume2Protocol>(handle);
        if (!volume)
            continue;
        auto section = read(*volume);
        if (section || section.error() == EFI_BUFFER_TOO_SMALL || section.error() == EFI_OUT_OF_RESOURCES)
            return section;
    }
    return Error(EFI_NOT_FOUND);
}

}  // namespace

Result<Buffer> ReadRawSectionFromAnyFv(const Guid& file)
{
    return ReadRawSectionFromAnyFv(file, 0);
}

Result<Buffer> ReadRawSectionFromAnyFv(const Guid& file, usize instance)
{
    return ReadFromAnyVolume([&](const EfiFirmwareVolume2Protocol& volume) {
        return ReadSectionInstance(volume, file, SectionType::Raw, instance);
    });
}

Result<Buffer> ReadFreeformSection(EfiHandle volume, const Guid& file, const Guid& subtype)
{
    return ReadFreeformSectionOf(*TRY(HandleProtocol<EfiFirmwareVolume2Protocol>(volume)), file, subtype);
}

Result<Buffer> ReadFreeformSectionFromAnyFv(const Guid& file, const Guid& subtype)
{
    return ReadFromAnyVolume(
        [&](const EfiFirmwareVolume2Protocol& volume) { return ReadFreeformSectionOf(volume, file, subtype); });
}

Result<Buffer> ReadOwnFreeformSection(EfiHandle image, const Guid& subtype)
{
    const auto* loaded = TRY(HandleProtocol<EfiLoadedImageProtocol>(image));
    const auto& volume = *TRY(HandleProtocol<EfiFirmwareVolume2Protocol>(loaded->deviceHandle));
    // A dispatched driver's path is the one node that names its file in the volume.
    const EfiDevicePath* node = loaded->filePath;
    if (!node || node->kind != NodeKind::FirmwareFile || node->length < sizeof(EfiDevicePath) + sizeof(Guid))
        return Error(EFI_NOT_FOUND);
    const Guid file = TRY(ReadAt<Guid>({reinterpret_cast<const u8*>(node), node->length}, sizeof(EfiDevicePath)));
    return ReadFreeformSectionOf(volume, file, subtype);
}
