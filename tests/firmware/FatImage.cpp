/*
 * Copies the folders and files of a FAT12, FAT16 or FAT32 image into a FileTree. ReadBootSector
 * turns the boot sector into the offsets and counts of a Volume, ImportFatImage finds the root
 * folder, and ReadFolder walks its entries, calling itself for each subfolder. Contents come from
 * Chain, which follows the allocation table through Next. A broken chain or an implausible boot
 * sector ends the import with false, and whatever was written before that stays in the tree.
 */
#include "tests/firmware/FatImage.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/firmware/ReadAt.h"

namespace hosted {

namespace {

enum class FatKind { Fat12, Fat16, Fat32 };

constexpr u8 AttributeVolume = 0x08;
constexpr u8 AttributeDirectory = 0x10;
constexpr u8 AttributeLongName = 0x0F;
constexpr u8 DeletedEntry = 0xE5;

struct Volume {
    std::span<const u8> image;
    usize bytesPerSector;
    usize sectorsPerCluster;
    usize fatOffset;
    usize rootOffset;
    usize rootEntries;
    u32 rootCluster;
    usize dataOffset;
    u32 clusterCount;
    FatKind kind;

    template <typename T>
    std::optional<T> At(usize offset) const
    {
        return ReadAt<T>(image, offset);
    }

    std::optional<u32> Next(u32 cluster) const
    {
        switch (kind) {
        case FatKind::Fat12: {
            // Entries are 12 bits wide, so two share three bytes. Cluster 2 reads the pair at
            // offset 3 and takes its low 12 bits; cluster 3 reads at offset 4 and takes the high
            // 12.
            const auto pair = At<u16>(fatOffset + cluster + cluster / 2);
            if (!pair)
                return std::nullopt;
            return cluster & 1 ? *pair >> 4 : *pair & 0xFFF;
        }
        case FatKind::Fat16:
            return At<u16>(fatOffset + usize{cluster} * 2);
        case FatKind::Fat32: {
            const auto entry = At<u32>(fatOffset + usize{cluster} * 4);
            if (!entry)
                return std::nullopt;
            // Only 28 bits of a FAT32 entry are the cluster number; the top four are reserved.
            return *entry & 0x0FFFFFFF;
        }
        }
        return std::nullopt;
    }

    bool IsEnd(u32 cluster) const
    {
        const u32 end = kind == FatKind::Fat12 ? 0xFF8 : kind == FatKind::Fat16 ? 0xFFF8 : 0x0FFFFFF8;
        return cluster >= end;
    }

    // The bytes of a chain of clusters; none when it leaves the volume or runs in a circle.
    std::optional<std::vector<u8>> Chain(u32 first, std::optional<usize> size) const
    {
        std::vector<u8> bytes;
        const usize clusterBytes = bytesPerSector * sectorsPerCluster;
        // Numbers 0 and 1 are no data clusters, so they end the chain as an end mark does.
        for (u32 cluster = first, steps = 0; cluster >= 2 && !IsEnd(cluster); ++steps) {
            // Data clusters run from 2 to clusterCount + 1. A chain that takes more steps than
            // there are clusters must have come round to one it already visited.
            if (cluster >= clusterCount + 2 || steps > clusterCount)
                return std::nullopt;
            const usize offset = dataOffset + usize{cluster - 2} * clusterBytes;
            if (offset > image.size() || image.size() - offset < clusterBytes)
                return std::nullopt;
            bytes.insert(bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset),
                         image.begin() + static_cast<std::ptrdiff_t>(offset + clusterBytes));
            // When the size is known, the rest of the chain is not followed.
            if (size && bytes.size() >= *size)
                break;
            const auto next = Next(cluster);
            if (!next)
                return std::nullopt;
            cluster = *next;
        }
        // A file of 5000 bytes in clusters of 2048 collects 6144 bytes and is cut back to 5000; a
        // chain too short for the size fails.
        if (size) {
            if (bytes.size() < *size)
                return std::nullopt;
            bytes.resize(*size);
        }
        return bytes;
    }
};

std::optional<Volume> ReadBootSector(std::span<const u8> image)
{
    Volume volume{image};
    // A field beyond the end of the image reads as 0, and the checks below then refuse the image.
    const auto at16 = [&](usize offset) { return volume.At<u16>(offset).value_or(0); };
    const auto at32 = [&](usize offset) { return volume.At<u32>(offset).value_or(0); };
    volume.bytesPerSector = at16(11);
    volume.sectorsPerCluster = image.size() > 13 ? image[13] : 0;
    const usize reserved = at16(14);
    const usize fats = image.size() > 16 ? image[16] : 0;
    volume.rootEntries = at16(17);
    // A zero in the 16-bit field means that the 32-bit one holds the count; the size of the table
    // follows the same rule.
    const usize totalSectors = at16(19) ? at16(19) : at32(32);
    const usize fatSize = at16(22) ? at16(22) : at32(36);
    if (volume.bytesPerSector < 512 || volume.bytesPerSector % 512 != 0 || volume.sectorsPerCluster == 0 || fats == 0 ||
        fatSize == 0 || image.size() < 512 || image[510] != 0x55 || image[511] != 0xAA)
        return std::nullopt;
    // Rounded up to whole sectors: 512 entries of 32 bytes fill 32 sectors of 512. FAT32 has no
    // fixed root, so its 0 entries give 0.
    const usize rootSectors = (volume.rootEntries * 32 + volume.bytesPerSector - 1) / volume.bytesPerSector;
    const usize firstData = reserved + fats * fatSize + rootSectors;
    if (totalSectors <= firstData)
        return std::nullopt;
    volume.clusterCount = static_cast<u32>((totalSectors - firstData) / volume.sectorsPerCluster);
    // The number of clusters alone decides the kind: 4084 is still FAT12, and 4085 is FAT16.
    volume.kind = volume.clusterCount < 4085    ? FatKind::Fat12
                  : volume.clusterCount < 65525 ? FatKind::Fat16
                                                : FatKind::Fat32;
    volume.fatOffset = reserved * volume.bytesPerSector;
    volume.rootOffset = (reserved + fats * fatSize) * volume.bytesPerSector;
    volume.dataOffset = firstData * volume.bytesPerSector;
    volume.rootCluster = volume.kind == FatKind::Fat32 ? at32(44) : 0;
    return volume;
}

std::u16string ShortName(const u8* entry)
{
    const auto part = [](const u8* chars, usize count, bool lower) {
        std::u16string text;
        for (usize i = 0; i < count; ++i)
            text += static_cast<char16_t>(lower && chars[i] >= 'A' && chars[i] <= 'Z' ? chars[i] + 0x20 : chars[i]);
        // For a part that is all spaces the search gives npos, and adding 1 wraps it to 0, so the
        // whole text is erased.
        text.erase(text.find_last_not_of(u' ') + 1);
        return text;
    };
    // Windows keeps the case of a name that fits 8.3 in two flags.
    std::u16string name = part(entry, 8, entry[12] & 0x08);
    // A name that really begins with 0xE5 is stored with 0x05, because 0xE5 marks a deleted entry.
    if (!name.empty() && name[0] == 0x05)
        name[0] = 0xE5;
    const std::u16string extension = part(entry + 8, 3, entry[12] & 0x10);
    return extension.empty() ? name : name + u"." + extension;
}

bool ReadFolder(const Volume& volume, std::span<const u8> entries, FileTree& tree, std::u16string_view path, int depth)
{
    // Stops a folder that leads back to itself or a parent; Chain only notices circles within a
    // single chain.
    if (depth > 32)
        return false;
    std::u16string longName;
    for (usize at = 0; at + 32 <= entries.size(); at += 32) {
        const u8* entry = entries.data() + at;
        // A first byte of zero means that no entry after this one is in use.
        if (entry[0] == 0x00)
            break;
        if (entry[0] == DeletedEntry) {
            longName.clear();
            continue;
        }
        const u8 attributes = entry[11];
        // The long name mark includes the volume bit, so it must be tested before the volume label
        // is.
        if (attributes == AttributeLongName) {
            // The pieces of a long name come last first; the one marked 0x40 begins it.
            std::u16string piece;
            for (const usize offset : {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30}) {
                const auto c = static_cast<char16_t>(entry[offset] | (entry[offset + 1] << 8));
                if (c == 0 || c == 0xFFFF)
                    break;
                piece += c;
            }
            // Later pieces go in front: "longfilename.txt" is stored as "txt", marked 0x40, and
            // then "longfilename.", the 13 characters that one entry holds.
            longName = (entry[0] & 0x40) ? piece : piece + longName;
            continue;
        }
        const std::u16string name = longName.empty() ? ShortName(entry) : longName;
        // Cleared once used, so that the next entry cannot inherit it.
        longName.clear();
        if (attributes & AttributeVolume) {
            if (depth == 0)
                tree.label = ShortName(entry);
            continue;
        }
        if (name == u"." || name == u"..")
            continue;
        u16 high;
        u16 low;
        u32 size;
        std::memcpy(&high, entry + 20, 2);
        std::memcpy(&low, entry + 26, 2);
        std::memcpy(&size, entry + 28, 4);
        // The high half of the cluster number counts only on FAT32.
        const u32 cluster = volume.kind == FatKind::Fat32 ? (u32{high} << 16 | low) : low;
        const std::u16string full = std::u16string(path) + u"\\" + name;
        if (attributes & AttributeDirectory) {
            tree.MakeFolder(full);
            // No size is passed for a folder, so its whole chain is read.
            const auto contents = volume.Chain(cluster, std::nullopt);
            if (!contents || !ReadFolder(volume, *contents, tree, full, depth + 1))
                return false;
            continue;
        }
        // An empty file has no cluster to start from, so its chain is not looked at.
        const auto data = size == 0 ? std::optional<std::vector<u8>>(std::vector<u8>{}) : volume.Chain(cluster, size);
        if (!data)
            return false;
        tree.Write(full, *data);
    }
    return true;
}

}  // namespace

bool ImportFatImage(std::span<const u8> image, FileTree& tree)
{
    const auto volume = ReadBootSector(image);
    if (!volume)
        return false;
    // The FAT32 root is a cluster chain like any other folder; the older kinds keep it in a fixed
    // area between the tables and the data.
    if (volume->kind == FatKind::Fat32) {
        const auto root = volume->Chain(volume->rootCluster, std::nullopt);
        return root && ReadFolder(*volume, *root, tree, u"", 0);
    }
    const usize rootBytes = volume->rootEntries * 32;
    if (volume->rootOffset > image.size() || image.size() - volume->rootOffset < rootBytes)
        return false;
    return ReadFolder(*volume, image.subspan(volume->rootOffset, rootBytes), tree, u"", 0);
}

}  // namespace hosted
