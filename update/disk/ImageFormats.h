// The shapes of a firmware image file and the board record inside a ROM image. A file of exactly the flash's size is
// the ROM image itself; a larger one is either a capsule, which goes to the engine whole, or a packed file whose ROM
// image is its payload, found through the trailer at its end.
#pragma once

#include <cstddef>
#include <optional>

#include "Result.h"
#include "core/support/Bytes.h"
#include "platform/UpdateEngine.h"

inline constexpr Guid CapsuleImageGuid = "4A3CA68B-7723-48FB-803D-578CC1FEC44D"_guid;

struct [[gnu::packed]] CapsuleImageHeader {
    Guid guid;
    u32 headerSize;
    u32 flags;
    u32 imageSize;  // The whole capsule, header included.
    u16 romOffset;  // Where the ROM image starts, from the header's start.
};
static_assert(offsetof(CapsuleImageHeader, romOffset) == 28 && sizeof(CapsuleImageHeader) == 30);

struct [[gnu::packed]] PackImageTrailer {
    char signature[8];  // "#TvxDF12", no terminator.
    u8 unused1;
    u8 space;           // ' '.
    u32 payloadOffset;  // From the start of the file.
    u8 unused2[17];
    u8 checksum;  // The 8-bit sum of the bytes before it.
};
static_assert(offsetof(PackImageTrailer, payloadOffset) == 10 && sizeof(PackImageTrailer) == 32);

// Found inside a ROM image by its tag, which the board information service holds.
struct [[gnu::packed]] ImageBoardRecord {
    char tag[8];
    u8 unused1[2];
    char modelName[32];
    char versionLetter;
    u8 majorVersion;
    u8 minorVersion;
    char suffixLetter;
    u8 unused2[9];
    u8 requiredMajor;  // Of the running firmware.
    u8 requiredMinor;
};
static_assert(offsetof(ImageBoardRecord, versionLetter) == 42 && offsetof(ImageBoardRecord, requiredMajor) == 55);
static_assert(sizeof(ImageBoardRecord) == 57);

// The highest place at which the board record's search starts.
inline constexpr usize BoardRecordSearchTop = 0xFFFFC0;

enum class ImageShape : u8 { Plain, Capsule, Packed };

// Where a file's image lies in it. A capsule is passed on whole; its ROM image is where the board test looks.
struct ImageInFile {
    ImageShape shape;
    MutableBytes image;  // What is verified and programmed.
    MutableBytes rom;    // The ROM image, for the board test: the capsule's inner one, else `image`.
};

bool IsCapsule(Bytes file);
// Null for a file that is no image: below the flash's size, or larger with neither a sound capsule header nor a sound
// pack trailer. Every offset and length is checked against the file.
std::optional<ImageInFile> LocateImage(MutableBytes file);

// The version word: (letter << 24) + (major << 16) + (minor << 8) + suffix, letter and suffix as signed bytes.
// Comparisons take its low 24 bits.
struct ImageVersion {
    u32 version;
    u32 required;  // (major << 16) + (minor << 8) of the running firmware that may take the image.
};
// The board record in a ROM image: the topmost place where the board's tag stands, which must have the board's model
// name behind it. EFI_NOT_FOUND when there is none.
Result<ImageVersion> FindBoardRecord(Bytes rom, std::span<const char, 8> tag, std::span<const char, 32> modelName);
inline constexpr u32 VersionNumber(u32 version)
{
    return version & 0xFFFFFF;
}
