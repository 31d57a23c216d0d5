#include "tests/firmware/FirmwareVolumes.h"

#include <cstring>

#include "tests/firmware/Boot.h"
#include "tests/firmware/DevicePaths.h"
#include "tests/firmware/PoolMemory.h"
#include "tests/firmware/ReadAt.h"

namespace hosted {

namespace {

usize AlignUp(usize value, usize alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

u32 Size24(const u8 (&size)[3])
{
    return size[0] | (size[1] << 8) | (size[2] << 16);
}

// The state of a file is in its highest bit that is set; with an erase polarity of one, the bits are inverted.
bool IsValidFile(FfsState state, bool erasedIsOne)
{
    auto bits = static_cast<u8>(state);
    if (erasedIsOne)
        bits = static_cast<u8>(~bits);
    for (u8 bit = 0x80; bit != 0; bit >>= 1) {
        if (bits & bit)
            return bit == static_cast<u8>(FfsState::DataValid) || bit == static_cast<u8>(FfsState::MarkedForUpdate);
    }
    return false;
}

constexpr u32 CompressionNone = 0;

void CollectSections(std::span<const u8> bytes, std::vector<VolumeSection>& sections, int depth)
{
    usize at = 0;
    while (at + sizeof(EfiCommonSectionHeader) <= bytes.size()) {
        const auto header = *ReadAt<EfiCommonSectionHeader>(bytes, at);
        usize size = Size24(header.size);
        usize headerSize = sizeof(EfiCommonSectionHeader);
        if (size == 0xFFFFFF) {
            const auto extended = ReadAt<EfiCommonSectionHeader2>(bytes, at);
            if (!extended)
                return;
            size = extended->extendedSize;
            headerSize = sizeof(EfiCommonSectionHeader2);
        }
        if (size < headerSize || size > bytes.size() - at)
            return;
        const auto data = bytes.subspan(at + headerSize, size - headerSize);
        sections.push_back({header.type, data});
        // The sections inside an envelope that needs no processing are the file's sections as well.
        if (depth < 8 && header.type == SectionType::GuidDefined) {
            const auto guided = ReadAt<EfiGuidDefinedSection>(bytes, at);
            if (guided && !Has(guided->attributes, GuidedSectionAttributes::ProcessingRequired) &&
                guided->dataOffset >= sizeof(EfiGuidDefinedSection) && guided->dataOffset <= size)
                CollectSections(bytes.subspan(at + guided->dataOffset, size - guided->dataOffset), sections, depth + 1);
        }
        if (depth < 8 && header.type == SectionType::Compression && data.size() >= 5 && data[4] == CompressionNone)
            CollectSections(data.subspan(5), sections, depth + 1);
        at = AlignUp(at + size, 4);
    }
}

}  // namespace

std::optional<VolumeLayout> VolumeLayout::Parse(std::span<const u8> bytes)
{
    const auto header = ReadAt<EfiFirmwareVolumeHeader>(bytes, 0);
    if (!header || header->signature != FirmwareVolumeSignature || header->fvLength > bytes.size() ||
        header->headerLength < sizeof(EfiFirmwareVolumeHeader) || header->headerLength > header->fvLength ||
        header->headerLength % 2 != 0)
        return std::nullopt;
    u16 sum = 0;
    for (usize i = 0; i < header->headerLength; i += 2)
        sum = static_cast<u16>(sum + (bytes[i] | (bytes[i + 1] << 8)));
    if (sum != 0)
        return std::nullopt;
    if (header->fileSystemGuid != FirmwareFileSystem2Guid && header->fileSystemGuid != FirmwareFileSystem3Guid)
        return std::nullopt;

    const std::span volume = bytes.first(header->fvLength);
    VolumeLayout layout;
    usize at = header->headerLength;
    if (header->extHeaderOffset != 0) {
        const auto extension = ReadAt<EfiFirmwareVolumeExtHeader>(volume, header->extHeaderOffset);
        if (!extension)
            return std::nullopt;
        layout.name_ = extension->fvName;
        at = header->extHeaderOffset + extension->extHeaderSize;
    }
    const bool erasedIsOne = (header->attributes & FvbErasePolarity) != 0;
    for (at = AlignUp(at, 8); at + sizeof(EfiFfsFileHeader) <= volume.size(); at = AlignUp(at, 8)) {
        const auto file = *ReadAt<EfiFfsFileHeader>(volume, at);
        // Erased flash is the free space at the end.
        const auto* raw = volume.data() + at;
        if (std::all_of(raw, raw + sizeof(EfiFfsFileHeader),
                        [erasedIsOne](u8 b) { return b == (erasedIsOne ? 0xFF : 0); }))
            break;
        usize size = Size24(file.size);
        usize headerSize = sizeof(EfiFfsFileHeader);
        if (Has(file.attributes, FfsAttributes::LargeFile)) {
            const auto large = ReadAt<EfiFfsFileHeader2>(volume, at);
            if (!large)
                break;
            size = large->extendedSize;
            headerSize = sizeof(EfiFfsFileHeader2);
        }
        if (size < headerSize || size > volume.size() - at)
            break;
        if (IsValidFile(file.state, erasedIsOne) && file.type != FvFileType::FfsPad)
            layout.files_.push_back({file.name, file.type, volume.subspan(at + headerSize, size - headerSize)});
        at += size;
    }
    return layout;
}

const VolumeFile* VolumeLayout::Find(const Guid& name) const
{
    for (const VolumeFile& file : files_) {
        if (file.name == name)
            return &file;
    }
    return nullptr;
}

std::vector<VolumeSection> VolumeLayout::Sections(std::span<const u8> fileData)
{
    std::vector<VolumeSection> sections;
    CollectSections(fileData, sections, 0);
    return sections;
}

FirmwareVolume::FirmwareVolume(VolumeLayout layout, std::span<const u8> bytes, PoolMemory& pool)
    : layout_(std::move(layout)), bytes_(bytes), pool_(pool)
{
    instance_.protocol = {GetVolumeAttributes, SetVolumeAttributes, ReadFile, ReadSection, WriteFile,
                          GetNextFile,         sizeof(usize),       nullptr,  GetInfo,     SetInfo};
    instance_.owner = this;
    // A named volume is known by its name; any other by where it lies in memory.
    if (const auto name = layout_.Name()) {
        devicePath_ = PathBuilder().Node(NodeKind::FirmwareVolume, {reinterpret_cast<const u8*>(&*name), 16}).Build();
    } else {
        struct [[gnu::packed]] {
            u32 memoryType;
            u64 start;
            u64 end;
        } node{static_cast<u32>(MemoryType::BootServicesData), reinterpret_cast<u64>(bytes.data()),
               reinterpret_cast<u64>(bytes.data()) + bytes.size() - 1};
        devicePath_ =
            PathBuilder().Node(NodeKind::MemoryMapped, {reinterpret_cast<const u8*>(&node), sizeof(node)}).Build();
    }
}

FirmwareVolume& FirmwareVolume::Of(const EfiFirmwareVolume2Protocol* self)
{
    return *reinterpret_cast<const Instance*>(self)->owner;
}

EFI_STATUS FirmwareVolume::Deliver(std::span<const u8> data, void** buffer, usize* size)
{
    if (!*buffer) {
        *buffer = pool_.Allocate(data.size());
        if (!*buffer)
            return EFI_OUT_OF_RESOURCES;
        std::memcpy(*buffer, data.data(), data.size());
        *size = data.size();
        return EFI_SUCCESS;
    }
    const usize room = *size;
    std::memcpy(*buffer, data.data(), std::min(room, data.size()));
    *size = data.size();
    return room < data.size() ? EFI_WARN_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

EFI_STATUS EFIAPI FirmwareVolume::GetVolumeAttributes(const EfiFirmwareVolume2Protocol*, FvAttributes* attributes)
{
    if (!attributes)
        return EFI_INVALID_PARAMETER;
    // Readable, with its status and lock as they are: EFI_FV2_READ_STATUS, EFI_FV2_READ_LOCK_STATUS, and so on.
    *attributes = 0x0000000000000004 | 0x0000000000000002 | 0x0000000000000800;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FirmwareVolume::SetVolumeAttributes(const EfiFirmwareVolume2Protocol*, FvAttributes*)
{
    return EFI_ACCESS_DENIED;
}

EFI_STATUS EFIAPI FirmwareVolume::ReadFile(const EfiFirmwareVolume2Protocol* self, const Guid* name, void** buffer,
                                           usize* size, FvFileType* type, FvFileAttributes* attributes,
                                           u32* authentication)
{
    if (!name || !size || !type || !attributes || !authentication)
        return EFI_INVALID_PARAMETER;
    FirmwareVolume& volume = Of(self);
    const VolumeFile* file = volume.layout_.Find(*name);
    if (!file)
        return EFI_NOT_FOUND;
    *type = file->type;
    *attributes = 0;
    *authentication = 0;
    if (!buffer) {
        *size = file->data.size();
        return EFI_SUCCESS;
    }
    return volume.Deliver(file->data, buffer, size);
}

EFI_STATUS EFIAPI FirmwareVolume::ReadSection(const EfiFirmwareVolume2Protocol* self, const Guid* name,
                                              SectionType type, usize instance, void** buffer, usize* size,
                                              u32* authentication)
{
    if (!name || !buffer || !size || !authentication)
        return EFI_INVALID_PARAMETER;
    FirmwareVolume& volume = Of(self);
    const VolumeFile* file = volume.layout_.Find(*name);
    if (!file)
        return EFI_NOT_FOUND;
    // A raw file has no sections.
    if (file->type == FvFileType::Raw)
        return EFI_NOT_FOUND;
    *authentication = 0;
    for (const VolumeSection& section : VolumeLayout::Sections(file->data)) {
        if ((type == SectionType::All || section.type == type) && instance-- == 0)
            return volume.Deliver(section.data, buffer, size);
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI FirmwareVolume::WriteFile(const EfiFirmwareVolume2Protocol*, u32, FvWritePolicy, EfiFvWriteFileData*)
{
    return EFI_WRITE_PROTECTED;
}

EFI_STATUS EFIAPI FirmwareVolume::GetNextFile(const EfiFirmwareVolume2Protocol* self, void* key, FvFileType* type,
                                              Guid* name, FvFileAttributes* attributes, usize* size)
{
    if (!key || !type || !name || !attributes || !size)
        return EFI_INVALID_PARAMETER;
    FirmwareVolume& volume = Of(self);
    usize next;
    std::memcpy(&next, key, sizeof(next));
    const auto& files = volume.layout_.Files();
    for (; next < files.size(); ++next) {
        const VolumeFile& file = files[next];
        if (*type == FvFileType::All || file.type == *type) {
            *type = file.type;
            *name = file.name;
            *attributes = 0;
            *size = file.data.size();
            ++next;
            std::memcpy(key, &next, sizeof(next));
            return EFI_SUCCESS;
        }
    }
    std::memcpy(key, &next, sizeof(next));
    return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI FirmwareVolume::GetInfo(const EfiFirmwareVolume2Protocol*, const Guid*, usize*, void*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI FirmwareVolume::SetInfo(const EfiFirmwareVolume2Protocol*, const Guid*, usize, const void*)
{
    return EFI_UNSUPPORTED;
}

}  // namespace hosted
