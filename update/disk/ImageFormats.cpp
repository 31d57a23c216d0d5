#include "update/disk/ImageFormats.h"

#include <algorithm>
#include <cstring>

#include "core/support/ByteReader.h"

namespace {

constexpr char PackSignature[8] = {'#', 'T', 'v', 'x', 'D', 'F', '1', '2'};

u32 SignExtended(u8 byte)
{
    return static_cast<u32>(static_cast<i32>(static_cast<i8>(byte)));
}

std::optional<ImageInFile> LocateCapsule(MutableBytes file)
{
    const auto header = ReadAt<CapsuleImageHeader>(file);
    // The engine reads the capsule by its own sizes, so they must be the file's.
    if (!header || header->headerSize < sizeof(CapsuleImageHeader) || header->headerSize > file.size() ||
        header->imageSize != file.size() || header->romOffset < sizeof(CapsuleImageHeader) ||
        file.size() - header->romOffset < FlashSize)
        return std::nullopt;
    return ImageInFile{.shape = ImageShape::Capsule, .image = file, .rom = file.subspan(header->romOffset, FlashSize)};
}

std::optional<ImageInFile> LocatePacked(MutableBytes file)
{
    const auto trailer = ReadAt<PackImageTrailer>(file, file.size() - sizeof(PackImageTrailer));
    if (!trailer || std::memcmp(trailer->signature, PackSignature, sizeof(PackSignature)) != 0 ||
        trailer->space != ' ' ||
        trailer->checksum != SumBytes(file.last(sizeof(PackImageTrailer)).first(sizeof(PackImageTrailer) - 1)))
        return std::nullopt;
    const usize payloadEnd = file.size() - sizeof(PackImageTrailer);
    // Only a payload of the flash's size is a ROM image.
    if (trailer->payloadOffset > payloadEnd || payloadEnd - trailer->payloadOffset != FlashSize)
        return std::nullopt;
    const MutableBytes payload = file.subspan(trailer->payloadOffset, FlashSize);
    return ImageInFile{.shape = ImageShape::Packed, .image = payload, .rom = payload};
}

}  // namespace

bool IsCapsule(Bytes file)
{
    const auto guid = ReadAt<Guid>(file);
    return guid && *guid == CapsuleImageGuid;
}

std::optional<ImageInFile> LocateImage(MutableBytes file)
{
    if (file.size() == FlashSize)
        return ImageInFile{.shape = ImageShape::Plain, .image = file, .rom = file};
    if (file.size() < FlashSize)
        return std::nullopt;
    return IsCapsule(file) ? LocateCapsule(file) : LocatePacked(file);
}

Result<ImageVersion> FindBoardRecord(Bytes rom, std::span<const char, 8> tag, std::span<const char, 32> modelName)
{
    if (rom.size() <= sizeof(ImageBoardRecord))
        return Error(EFI_NOT_FOUND);
    // From the top down; the place 0 is never looked at.
    const usize top = std::min(BoardRecordSearchTop, rom.size() - sizeof(ImageBoardRecord));
    for (usize place = top; place >= 1; --place) {
        if (rom[place] != static_cast<u8>(tag[0]) || std::memcmp(&rom[place], tag.data(), tag.size()) != 0)
            continue;
        const auto record = TRY(ReadAt<ImageBoardRecord>(rom, place));
        if (std::memcmp(record.modelName, modelName.data(), modelName.size()) != 0)
            return Error(EFI_NOT_FOUND);
        return ImageVersion{
            .version = (SignExtended(static_cast<u8>(record.versionLetter)) << 24) + (u32{record.majorVersion} << 16) +
                       (u32{record.minorVersion} << 8) + SignExtended(static_cast<u8>(record.suffixLetter)),
            .required = (u32{record.requiredMajor} << 16) + (u32{record.requiredMinor} << 8),
        };
    }
    return Error(EFI_NOT_FOUND);
}
