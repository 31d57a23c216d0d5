#include "board/services/SataDrives.h"

#include <array>
#include <cstring>
#include <string>

#include "core/support/DevicePath.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/Protocols.h"
#include "uefi/BlockIo.h"
#include "uefi/DiskInfo.h"

namespace {

// The board's SATA controller is bus 0, device 23, function 0, whatever address the machine gives the one that the
// firmware drives.
constexpr u8 ControllerDevice = 23;
constexpr u8 ControllerFunction = 0;
constexpr usize IdentifyWords = 256;
constexpr usize PortCount = 8;

// IDENTIFY words that the texts come from.
constexpr usize SerialWord = 10;
constexpr usize SerialWords = 10;
constexpr usize ModelWord = 27;
constexpr usize ModelWords = 20;
constexpr usize SataCapabilitiesWord = 76;
constexpr usize SmartSupportedWord = 82;
constexpr usize SmartEnabledWord = 85;
constexpr usize UdmaModesWord = 88;

// The service's record of the drive on one port: its IDENTIFY data, its size, and the mark of a drive without one.
struct [[gnu::packed]] SataDriveRecord {
    std::array<u16, IdentifyWords> identify;
    u64 bytes;
    u8 reserved[SataDeviceNoSizeOffset - IdentifyWords * 2 - 8];
    u32 noSize;
};
static_assert(offsetof(SataDriveRecord, noSize) == SataDeviceNoSizeOffset);

// One record a port: a caller keeps the records of several ports at once.
constinit std::array<SataDriveRecord, PortCount> drives{};

// Characters of IDENTIFY come two to a word, the first in the high byte, padded with blanks.
std::string IdentifyText(const SataDriveRecord& drive, usize first, usize count)
{
    std::string text;
    for (usize word = first; word < first + count; ++word) {
        const u16 value = drive.identify[word];
        for (const char c : {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)})
            text += c >= ' ' && c <= '~' ? c : ' ';
    }
    const usize start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

EFI_STATUS Give(std::string_view value, char** text)
{
    if (!text)
        return EFI_INVALID_PARAMETER;
    void* copy = nullptr;
    TRY(BootServices().AllocatePool(MemoryType::BootServicesData, value.size() + 1, &copy));
    std::memcpy(copy, value.data(), value.size());
    static_cast<char*>(copy)[value.size()] = '\0';
    *text = static_cast<char*>(copy);
    return EFI_SUCCESS;
}

const SataDriveRecord* RecordOf(const void* drive)
{
    for (const SataDriveRecord& record : drives)
        if (&record == drive)
            return &record;
    return nullptr;
}

template <typename Texts>
EFI_STATUS Describe(const void* drive, char** text, Texts describe)
{
    const SataDriveRecord* record = RecordOf(drive);
    return record ? Give(describe(*record), text) : EFI_INVALID_PARAMETER;
}

}  // namespace

EFI_STATUS EFIAPI FindSataDrive(u32, u64, u8 bus, u8 device, u8 function, u8 port, u8, void** found)
{
    if (!found)
        return EFI_INVALID_PARAMETER;
    if (bus != 0 || device != ControllerDevice || function != ControllerFunction || port >= PortCount)
        return EFI_NOT_FOUND;
    for (const EfiHandle handle : HandlesWith<EfiDiskInfoProtocol>()) {
        const auto path = DevicePath::OfHandle(handle);
        const auto sata = path ? path->Find<SataNode>() : std::nullopt;
        auto* info = FindProtocol<EfiDiskInfoProtocol>(handle);
        if (!sata || sata->hbaPort != port || !info)
            continue;
        SataDriveRecord& record = drives[port];
        record = {};
        u32 size = sizeof(record.identify);
        if (Failed(info->Identify(info, record.identify.data(), &size)))
            continue;
        const auto* block = FindProtocol<EfiBlockIoProtocol>(handle);
        // An optical drive, whose medium comes and goes, has no size of its own.
        const bool sized = block && block->media && !block->media->removableMedia;
        record.noSize = sized ? 0 : 1;
        if (sized)
            record.bytes = (block->media->lastBlock + 1) * block->media->blockSize;
        *found = &record;
        return EFI_SUCCESS;
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI SataDriveModel(void* drive, char** text)
{
    return Describe(drive, text, [](const SataDriveRecord& r) { return IdentifyText(r, ModelWord, ModelWords); });
}

EFI_STATUS EFIAPI SataDriveSerialNumber(void* drive, char** text)
{
    return Describe(drive, text, [](const SataDriveRecord& r) { return IdentifyText(r, SerialWord, SerialWords); });
}

EFI_STATUS EFIAPI SataDriveSize(void* drive, char** text)
{
    return Describe(drive, text, [](const SataDriveRecord& r) {
        const u64 megabytes = r.bytes >> 20;
        return megabytes >= 1024 ? FormatAsciiString("%ld GB", megabytes >> 10)
                                 : FormatAsciiString("%ld MB", megabytes);
    });
}

EFI_STATUS EFIAPI SataDriveUdmaMode(void* drive, char** text)
{
    return Describe(drive, text, [](const SataDriveRecord& r) {
        // The modes that the drive supports are bits 0 to 6; the highest counts.
        const u16 modes = r.identify[UdmaModesWord] & 0x7F;
        return modes == 0 ? std::string("N/A") : FormatAsciiString("%d", 31 - __builtin_clz(modes));
    });
}

EFI_STATUS EFIAPI SataDriveLinkSpeed(void* drive, char** text)
{
    return Describe(drive, text, [](const SataDriveRecord& r) {
        // The SATA generations that the drive takes; a word of all ones is a drive that does not say.
        const u16 generations = r.identify[SataCapabilitiesWord];
        if (generations == 0xFFFF)
            return std::string("N/A");
        return std::string(generations & 0x8   ? "6.0 Gb/s"
                           : generations & 0x4 ? "3.0 Gb/s"
                           : generations & 0x2 ? "1.5 Gb/s"
                                               : "N/A");
    });
}

EFI_STATUS EFIAPI SataDriveSmartStatus(void* drive, char** text)
{
    return Describe(drive, text, [](const SataDriveRecord& r) {
        const bool supported = (r.identify[SmartSupportedWord] & 1) != 0 && r.identify[SmartSupportedWord] != 0xFFFF;
        const bool enabled = (r.identify[SmartEnabledWord] & 1) != 0;
        return std::string(!supported ? "Not Supported" : enabled ? "Enabled" : "Disabled");
    });
}
