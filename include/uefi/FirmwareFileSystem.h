// The layout of a firmware volume: its header, the files in it and the sections of a file.
#pragma once

#include "Flags.h"
#include "uefi/Types.h"

enum class FvFileType : u8 {
    All = 0x00,
    Raw = 0x01,
    Freeform = 0x02,
    SecurityCore = 0x03,
    PeiCore = 0x04,
    DxeCore = 0x05,
    Peim = 0x06,
    Driver = 0x07,
    CombinedPeimDriver = 0x08,
    Application = 0x09,
    Mm = 0x0A,
    FirmwareVolumeImage = 0x0B,
    CombinedMmDxe = 0x0C,
    MmCore = 0x0D,
    MmStandalone = 0x0E,
    MmCoreStandalone = 0x0F,
    FfsPad = 0xF0,
};

enum class SectionType : u8 {
    All = 0x00,
    Compression = 0x01,
    GuidDefined = 0x02,
    Disposable = 0x03,
    Pe32 = 0x10,
    Pic = 0x11,
    Te = 0x12,
    DxeDepex = 0x13,
    Version = 0x14,
    UserInterface = 0x15,
    Compatibility16 = 0x16,
    FirmwareVolumeImage = 0x17,
    FreeformSubtypeGuid = 0x18,
    Raw = 0x19,
    PeiDepex = 0x1B,
    MmDepex = 0x1C,
};

inline constexpr Guid FirmwareFileSystem2Guid = "8C8CE578-8A3D-4F1C-9935-896185C32DD3"_guid;
inline constexpr Guid FirmwareFileSystem3Guid = "5473C07A-3DCB-4DCA-BD6F-1E9689E7349A"_guid;

inline constexpr u32 FirmwareVolumeSignature = 0x4856465F;  // "_FVH"

// Set when erased flash reads as ones; the file state bits are then stored inverted.
inline constexpr u32 FvbErasePolarity = 0x00000800;

struct EfiFvBlockMapEntry {
    u32 numBlocks;
    u32 length;
};
static_assert(sizeof(EfiFvBlockMapEntry) == 8);

// The block map follows, ended by an entry of zeros; the files begin at `headerLength`, or behind the extended
// header when `extHeaderOffset` is not zero.
struct [[gnu::packed]] EfiFirmwareVolumeHeader {
    u8 zeroVector[16];
    Guid fileSystemGuid;
    u64 fvLength;
    u32 signature;
    u32 attributes;
    u16 headerLength;
    u16 checksum;
    u16 extHeaderOffset;
    u8 reserved;
    u8 revision;
};
static_assert(sizeof(EfiFirmwareVolumeHeader) == 56);

struct [[gnu::packed]] EfiFirmwareVolumeExtHeader {
    Guid fvName;
    u32 extHeaderSize;
};
static_assert(sizeof(EfiFirmwareVolumeExtHeader) == 20);

enum class FfsAttributes : u8 {
    None = 0,
    LargeFile = 0x01,
    DataAlignment2 = 0x02,
    Fixed = 0x04,
    DataAlignment = 0x38,
    Checksum = 0x40,
};
FLAG_ENUM(FfsAttributes);

enum class FfsState : u8 {
    None = 0,
    HeaderConstruction = 0x01,
    HeaderValid = 0x02,
    DataValid = 0x04,
    MarkedForUpdate = 0x08,
    Deleted = 0x10,
    HeaderInvalid = 0x20,
};
FLAG_ENUM(FfsState);

// Files are aligned to 8 bytes in the volume. A size of 0xFFFFFF means a large file, whose header is the longer one.
struct [[gnu::packed]] EfiFfsFileHeader {
    Guid name;
    u8 headerChecksum;
    u8 fileChecksum;
    FvFileType type;
    FfsAttributes attributes;
    u8 size[3];
    FfsState state;

    constexpr u32 Size() const { return size[0] | (size[1] << 8) | (size[2] << 16); }
};
static_assert(sizeof(EfiFfsFileHeader) == 24);

struct [[gnu::packed]] EfiFfsFileHeader2 {
    EfiFfsFileHeader header;
    u64 extendedSize;
};
static_assert(sizeof(EfiFfsFileHeader2) == 32);

// Sections are aligned to 4 bytes in the file. A size of 0xFFFFFF means that the longer header follows.
struct [[gnu::packed]] EfiCommonSectionHeader {
    u8 size[3];
    SectionType type;

    constexpr u32 Size() const { return size[0] | (size[1] << 8) | (size[2] << 16); }
};
static_assert(sizeof(EfiCommonSectionHeader) == 4);

struct [[gnu::packed]] EfiCommonSectionHeader2 {
    EfiCommonSectionHeader header;
    u32 extendedSize;
};
static_assert(sizeof(EfiCommonSectionHeader2) == 8);

struct [[gnu::packed]] EfiFreeformSubtypeGuidSection {
    EfiCommonSectionHeader header;
    Guid subtypeGuid;
};
static_assert(sizeof(EfiFreeformSubtypeGuidSection) == 20);

enum class GuidedSectionAttributes : u16 { None = 0, ProcessingRequired = 0x01, AuthStatusValid = 0x02 };
FLAG_ENUM(GuidedSectionAttributes);

struct [[gnu::packed]] EfiGuidDefinedSection {
    EfiCommonSectionHeader header;
    Guid sectionDefinitionGuid;
    u16 dataOffset;
    GuidedSectionAttributes attributes;
};
static_assert(sizeof(EfiGuidDefinedSection) == 24);
