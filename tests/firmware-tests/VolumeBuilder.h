// Builds small firmware volumes for tests, in the layout of the PI standard.
#pragma once

#include <cstring>
#include <vector>

#include "uefi/FirmwareFileSystem.h"

// Section and Freeform make the raw bytes of sections, File wraps them into a file and appends it,
// and Build puts the volume header in front. File returns the builder, so calls can be chained.
class VolumeBuilder {
public:
    // The size field counts the 4 header bytes and is stored low byte first in 24 bits: 300 bytes
    // of data give 304, or 0x130, stored as 30 01 00. Sections must therefore stay below 16 MiB.
    static std::vector<u8> Section(SectionType type, const std::vector<u8>& data)
    {
        std::vector<u8> section(4);
        const usize size = 4 + data.size();
        section[0] = static_cast<u8>(size);
        section[1] = static_cast<u8>(size >> 8);
        section[2] = static_cast<u8>(size >> 16);
        section[3] = static_cast<u8>(type);
        section.insert(section.end(), data.begin(), data.end());
        return section;
    }

    // The subtype GUID goes before the data and counts as content, so 10 bytes of data make a
    // section of 4 + 16 + 10 = 30 bytes.
    static std::vector<u8> Freeform(const Guid& subtype, std::vector<u8> data)
    {
        std::vector<u8> content(16);
        std::memcpy(content.data(), &subtype, 16);
        content.insert(content.end(), data.begin(), data.end());
        return Section(SectionType::FreeformSubtypeGuid, content);
    }

    VolumeBuilder& File(const Guid& name, FvFileType type, const std::vector<std::vector<u8>>& sections)
    {
        std::vector<u8> body;
        for (const auto& section : sections) {
            // Each section starts on a multiple of 4 within the body, so a 30-byte section is
            // followed by 2 zero bytes if another comes after it. The last one is not padded, and
            // the file size ends with its data.
            body.resize((body.size() + 3) / 4 * 4);
            body.insert(body.end(), section.begin(), section.end());
        }
        EfiFfsFileHeader header{};
        header.name = name;
        header.type = type;
        const usize size = sizeof(header) + body.size();
        header.size[0] = static_cast<u8>(size);
        header.size[1] = static_cast<u8>(size >> 8);
        header.size[2] = static_cast<u8>(size >> 16);
        // With an erase polarity of one the state bits are stored inverted.
        header.state = static_cast<FfsState>(static_cast<u8>(
            ~static_cast<u8>(FfsState::HeaderConstruction | FfsState::HeaderValid | FfsState::DataValid)));
        // Files start on multiples of 8, and the gap is filled with the erased value 0xFF. The
        // alignment is relative to files_, so it holds in the volume only while the volume
        // header's length is a multiple of 8 too.
        files_.resize((files_.size() + 7) / 8 * 8, 0xFF);
        const auto* raw = reinterpret_cast<const u8*>(&header);
        files_.insert(files_.end(), raw, raw + sizeof(header));
        files_.insert(files_.end(), body.begin(), body.end());
        return *this;
    }

    std::vector<u8> Build() const
    {
        // The extra 16 bytes hold two block map entries of 8 bytes, the second of which ends the
        // map.
        constexpr usize headerLength = sizeof(EfiFirmwareVolumeHeader) + 16;
        std::vector<u8> volume(headerLength, 0);
        volume.insert(volume.end(), files_.begin(), files_.end());
        // Rounds up to whole 4096-byte blocks and adds one more, so erased space always follows
        // the files: 172 bytes become 8192, described in the map as 2 blocks. This must come
        // before the length and the map are filled in.
        volume.resize((volume.size() + 4095) / 4096 * 4096 + 4096, 0xFF);
        EfiFirmwareVolumeHeader header{};
        header.fileSystemGuid = FirmwareFileSystem2Guid;
        header.fvLength = volume.size();
        header.signature = FirmwareVolumeSignature;
        header.attributes = FvbErasePolarity;
        header.headerLength = headerLength;
        header.revision = 2;
        std::memcpy(volume.data(), &header, sizeof(header));
        const EfiFvBlockMapEntry map[2] = {{static_cast<u32>(volume.size() / 4096), 4096}, {0, 0}};
        std::memcpy(volume.data() + sizeof(header), map, sizeof(map));
        // Summed while the checksum field is still zero. Storing the complement makes all 16-bit
        // words of the header add up to 0: a sum of 0x1234 gives 0xEDCC.
        u16 sum = 0;
        for (usize i = 0; i < headerLength; i += 2)
            sum = static_cast<u16>(sum + (volume[i] | (volume[i + 1] << 8)));
        const u16 checksum = static_cast<u16>(0x10000 - sum);
        std::memcpy(volume.data() + offsetof(EfiFirmwareVolumeHeader, checksum), &checksum, 2);
        return volume;
    }

private:
    // The files so far, padded between each other but without the volume header. Build only reads
    // it, so more files can be added afterwards.
    std::vector<u8> files_;
};
