// The hand-off blocks that the earlier boot phases leave in the configuration table.
#pragma once

#include "uefi/Types.h"

inline constexpr Guid HobListGuid = "7739F24C-93D7-11D4-9A3A-0090273FC14D"_guid;

enum class HobType : u16 {
    Handoff = 0x0001,
    MemoryAllocation = 0x0002,
    ResourceDescriptor = 0x0003,
    GuidExtension = 0x0004,
    FirmwareVolume = 0x0005,
    Cpu = 0x0006,
    MemoryPool = 0x0007,
    FirmwareVolume2 = 0x0009,
    LoadPeim = 0x000A,
    UefiCapsule = 0x000B,
    FirmwareVolume3 = 0x000C,
    Unused = 0xFFFE,
    EndOfHobList = 0xFFFF,
};

// Every HOB starts with this header; `hobLength` includes it and is a multiple of 8.
struct EfiHobGenericHeader {
    HobType hobType;
    u16 hobLength;
    u32 reserved;
};
static_assert(sizeof(EfiHobGenericHeader) == 8);

// The first HOB of the list.
struct EfiHobHandoffInfoTable {
    EfiHobGenericHeader header;
    u32 version;
    u32 bootMode;
    u64 memoryTop;
    u64 memoryBottom;
    u64 freeMemoryTop;
    u64 freeMemoryBottom;
    u64 endOfHobList;
};
static_assert(sizeof(EfiHobHandoffInfoTable) == 56);

// The data of the HOB follows its name.
struct EfiHobGuidType {
    EfiHobGenericHeader header;
    Guid name;
};
static_assert(sizeof(EfiHobGuidType) == 24);
