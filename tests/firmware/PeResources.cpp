#include "tests/firmware/PeResources.h"

#include <string_view>
#include <vector>

#include "tests/firmware/ReadAt.h"

namespace hosted {

namespace {

constexpr u16 Pe32PlusMagic = 0x20B;
constexpr usize ResourceDirectoryIndex = 2;
constexpr u32 HighBit = 0x80000000;

struct Section {
    u32 virtualSize;
    u32 virtualAddress;
    u32 rawSize;
    u32 rawOffset;
};

// The file's bytes at a virtual address.
std::optional<std::span<const u8>> AtAddress(std::span<const u8> image, std::span<const Section> sections, u32 rva,
                                             u32 size)
{
    for (const Section& section : sections) {
        if (rva >= section.virtualAddress && rva - section.virtualAddress < section.rawSize) {
            const usize offset = section.rawOffset + (rva - section.virtualAddress);
            if (offset > image.size() || image.size() - offset < size)
                return std::nullopt;
            return image.subspan(offset, size);
        }
    }
    return std::nullopt;
}

// The entry of a resource directory whose name is `name`, or with any id when the name is empty: the offset that it
// points to, and whether that is another directory.
std::optional<std::pair<u32, bool>> FindEntry(std::span<const u8> resources, u32 directory, std::u16string_view name)
{
    const auto named = ReadAt<u16>(resources, directory + 12);
    const auto numbered = ReadAt<u16>(resources, directory + 14);
    if (!named || !numbered)
        return std::nullopt;
    for (u32 i = 0; i < u32{*named} + *numbered; ++i) {
        const auto id = ReadAt<u32>(resources, directory + 16 + i * 8);
        const auto target = ReadAt<u32>(resources, directory + 20 + i * 8);
        if (!id || !target)
            return std::nullopt;
        bool matches = name.empty();
        if (!name.empty() && (*id & HighBit)) {
            const u32 at = *id & ~HighBit;
            const auto length = ReadAt<u16>(resources, at);
            matches = length && *length == name.size();
            for (usize c = 0; matches && c < name.size(); ++c)
                matches = ReadAt<u16>(resources, at + 2 + c * 2) == name[c];
        }
        if (matches)
            return std::pair{*target & ~HighBit, (*target & HighBit) != 0};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::span<const u8>> FindHiiResource(std::span<const u8> image)
{
    if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z')
        return std::nullopt;
    const u32 pe = ReadAt<u32>(image, 0x3C).value_or(0);
    if (ReadAt<u32>(image, pe) != 0x00004550)
        return std::nullopt;
    const auto sectionCount = ReadAt<u16>(image, pe + 6);
    const auto optionalSize = ReadAt<u16>(image, pe + 20);
    const usize optional = pe + 24;
    if (!sectionCount || !optionalSize || ReadAt<u16>(image, optional) != Pe32PlusMagic)
        return std::nullopt;
    const auto directoryCount = ReadAt<u32>(image, optional + 108);
    if (!directoryCount || *directoryCount <= ResourceDirectoryIndex)
        return std::nullopt;
    const auto resourceRva = ReadAt<u32>(image, optional + 112 + ResourceDirectoryIndex * 8);
    const auto resourceSize = ReadAt<u32>(image, optional + 116 + ResourceDirectoryIndex * 8);
    if (!resourceRva || !resourceSize || *resourceRva == 0)
        return std::nullopt;

    std::vector<Section> sections;
    for (usize i = 0; i < *sectionCount; ++i) {
        const usize at = optional + *optionalSize + i * 40;
        const auto virtualSize = ReadAt<u32>(image, at + 8);
        const auto virtualAddress = ReadAt<u32>(image, at + 12);
        const auto rawSize = ReadAt<u32>(image, at + 16);
        const auto rawOffset = ReadAt<u32>(image, at + 20);
        if (!virtualSize || !virtualAddress || !rawSize || !rawOffset)
            return std::nullopt;
        sections.push_back({*virtualSize, *virtualAddress, *rawSize, *rawOffset});
    }
    const auto resources = AtAddress(image, sections, *resourceRva, *resourceSize);
    if (!resources)
        return std::nullopt;

    // Type "HII", then any id, then any language, then the data entry.
    auto entry = FindEntry(*resources, 0, u"HII");
    for (int level = 0; level < 2 && entry && entry->second; ++level)
        entry = FindEntry(*resources, entry->first, u"");
    if (!entry || entry->second)
        return std::nullopt;
    const auto dataRva = ReadAt<u32>(*resources, entry->first);
    const auto dataSize = ReadAt<u32>(*resources, entry->first + 4);
    if (!dataRva || !dataSize)
        return std::nullopt;
    return AtAddress(image, sections, *dataRva, *dataSize);
}

}  // namespace hosted
