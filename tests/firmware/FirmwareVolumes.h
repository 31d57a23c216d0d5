// Firmware volumes in memory, in the layout of the PI standard, each behind a Firmware Volume2 protocol: its files,
// and their sections, nested in GUID-defined and uncompressed compression sections as they may be.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "uefi/FirmwareVolume2.h"

namespace hosted {

class PoolMemory;
class ProtocolDatabase;

struct VolumeFile {
    Guid name;
    FvFileType type;
    std::span<const u8> data;  // Without the file's header.
};

struct VolumeSection {
    SectionType type;
    std::span<const u8> data;  // Without the section's header.
};

// Reads the layout; none of it trusts the bytes.
class VolumeLayout {
public:
    // Null when the bytes are no volume.
    static std::optional<VolumeLayout> Parse(std::span<const u8> bytes);

    const std::vector<VolumeFile>& Files() const { return files_; }
    const VolumeFile* Find(const Guid& name) const;
    std::optional<Guid> Name() const { return name_; }
    static std::vector<VolumeSection> Sections(std::span<const u8> fileData);

private:
    std::vector<VolumeFile> files_;
    std::optional<Guid> name_;
};

// One volume as the firmware publishes it.
class FirmwareVolume {
public:
    FirmwareVolume(VolumeLayout layout, std::span<const u8> bytes, PoolMemory& pool);

    EfiFirmwareVolume2Protocol* Protocol() { return &instance_.protocol; }
    const VolumeLayout& Layout() const { return layout_; }
    std::span<const u8> Bytes() const { return bytes_; }
    const std::vector<u8>& DevicePath() const { return devicePath_; }
    EfiHandle handle = nullptr;
    bool dispatched = false;

private:
    struct Instance {
        EfiFirmwareVolume2Protocol protocol;
        FirmwareVolume* owner;
    };
    static FirmwareVolume& Of(const EfiFirmwareVolume2Protocol* self);
    static EFI_STATUS EFIAPI GetVolumeAttributes(const EfiFirmwareVolume2Protocol* self, FvAttributes* attributes);
    static EFI_STATUS EFIAPI SetVolumeAttributes(const EfiFirmwareVolume2Protocol* self, FvAttributes* attributes);
    static EFI_STATUS EFIAPI ReadFile(const EfiFirmwareVolume2Protocol* self, const Guid* name, void** buffer,
                                      usize* size, FvFileType* type, FvFileAttributes* attributes, u32* authentication);
    static EFI_STATUS EFIAPI ReadSection(const EfiFirmwareVolume2Protocol* self, const Guid* name, SectionType type,
                                         usize instance, void** buffer, usize* size, u32* authentication);
    static EFI_STATUS EFIAPI WriteFile(const EfiFirmwareVolume2Protocol* self, u32 count, FvWritePolicy policy,
                                       EfiFvWriteFileData* data);
    static EFI_STATUS EFIAPI GetNextFile(const EfiFirmwareVolume2Protocol* self, void* key, FvFileType* type,
                                         Guid* name, FvFileAttributes* attributes, usize* size);
    static EFI_STATUS EFIAPI GetInfo(const EfiFirmwareVolume2Protocol* self, const Guid* type, usize* size,
                                     void* buffer);
    static EFI_STATUS EFIAPI SetInfo(const EfiFirmwareVolume2Protocol* self, const Guid* type, usize size,
                                     const void* buffer);
    EFI_STATUS Deliver(std::span<const u8> data, void** buffer, usize* size);

    VolumeLayout layout_;
    std::span<const u8> bytes_;
    PoolMemory& pool_;
    Instance instance_;
    std::vector<u8> devicePath_;
};

}  // namespace hosted
