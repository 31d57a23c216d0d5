// Firmware update images for the tests, made as the imaging program makes them: a 16 MiB ROM image with the board
// record and the seal that the board's flash engine checks, plain, packed or as a capsule.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "board/services/Sha256.h"
#include "platform/UpdateEngine.h"

namespace update_images {

// Goes into the board record byte by byte: letter, numbers and suffix at 42 to 45, the required
// version at 55 and 56.
struct Version {
    char letter = 'P';
    u8 major = 1;
    u8 minor = 30;
    char suffix = 0;
    u8 requiredMajor = 0;
    u8 requiredMinor = 0;
};

// 64 KiB below the end of the 16 MiB image.
inline constexpr usize RecordOffset = 0xFF0000;
inline constexpr usize SealSize = 64;
inline constexpr usize HeaderSize = 0x1000;

// The last 64 bytes hold an 8-byte tag, 24 zeros and the 32-byte SHA-256 of all that precedes
// them. A byte changed after this call makes the digest wrong, so sealing comes last.
inline void Seal(std::vector<u8>& rom)
{
    const usize body = FlashSize - SealSize;
    std::memcpy(&rom[body], "TVXSEAL1", 8);
    std::memset(&rom[body + 8], 0, 24);
    const Sha256Digest digest = Sha256({rom.data(), body});
    std::memcpy(&rom[body + 32], digest.data(), digest.size());
}

// The reference board's tag and model unless others are given.
inline std::vector<u8> Rom(Version version, u8 fill = 0x5A, const char* tag = "TVXREF01",
                           const char* model = "Torvex TX-1 Reference")
{
    std::vector<u8> rom(FlashSize, 0xFF);
    // The fill covers just the first 4096 bytes; images with different fills differ there and in
    // their seal.
    std::memset(rom.data(), fill, 4096);
    u8* record = &rom[RecordOffset];
    std::memcpy(record, tag, 8);
    // Pads a shorter name with zeros up to byte 41, right before the version letter. A name of 32
    // characters or more gets no terminator.
    std::strncpy(reinterpret_cast<char*>(record + 10), model, 32);
    record[42] = static_cast<u8>(version.letter);
    record[43] = version.major;
    record[44] = version.minor;
    record[45] = static_cast<u8>(version.suffix);
    record[55] = version.requiredMajor;
    record[56] = version.requiredMinor;
    Seal(rom);
    return rom;
}

// Puts an empty header before the ROM and a 32-byte trailer after it that says where the ROM
// starts.
inline std::vector<u8> Packed(const std::vector<u8>& rom)
{
    std::vector<u8> file(HeaderSize, 0);
    file.insert(file.end(), rom.begin(), rom.end());
    u8 trailer[32] = {'#', 'T', 'v', 'x', 'D', 'F', '1', '2', 0, ' '};
    const u32 offset = HeaderSize;
    std::memcpy(trailer + 10, &offset, 4);
    u8 sum = 0;
    // The last trailer byte is the sum of the 31 before it, modulo 256.
    for (usize i = 0; i < 31; ++i)
        sum = static_cast<u8>(sum + trailer[i]);
    trailer[31] = sum;
    file.insert(file.end(), trailer, trailer + 32);
    return file;
}

inline std::vector<u8> Capsule(const std::vector<u8>& rom)
{
    std::vector<u8> file(HeaderSize, 0);
    const Guid guid = "4A3CA68B-7723-48FB-803D-578CC1FEC44D"_guid;
    std::memcpy(file.data(), &guid, sizeof(guid));
    const u32 header = HeaderSize;
    // Counts the header too: 0x1000 + 0x1000000 = 0x1001000.
    const u32 size = static_cast<u32>(HeaderSize + rom.size());
    const u16 romOffset = HeaderSize;
    std::memcpy(&file[16], &header, 4);
    std::memcpy(&file[24], &size, 4);
    std::memcpy(&file[28], &romOffset, 2);
    file.insert(file.end(), rom.begin(), rom.end());
    return file;
}

}  // namespace update_images
