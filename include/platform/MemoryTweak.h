// The platform's memory tweak service: for each memory slot (a group), the timing sets that the module in it offers
// (rows: JEDEC sets, extended profiles) with a value and a text for each timing parameter (columns), and the
// module's description. The DRAM tweaker reads it, and stores its own entry in the service for other drivers.
#pragma once

#include <array>
#include <cstddef>

#include "uefi/Status.h"

inline constexpr usize DramTimingRows = 5;
inline constexpr usize DramTimingColumns = 10;
inline constexpr usize DramCellTextLength = 17;  // With the terminating NUL.
inline constexpr usize DramModuleInfoTexts = 8;
inline constexpr usize DramSpdBlockSize = 512;

struct [[gnu::packed]] DramTimingCell {
    u16 value;                                      // What the board's settings take.
    std::array<char16_t, DramCellTextLength> text;  // What is shown.
};
static_assert(sizeof(DramTimingCell) == 36);

// What the module's information texts are, by index.
enum class DramModuleInfo : u8 {
    ModuleSize = 1,
    Manufacturer = 2,
    MaxBandwidth = 3,
    WeekYear = 6,
    SpdExtension = 7,
};

struct DramTimingData {
    std::array<std::array<DramTimingCell, DramTimingColumns>, DramTimingRows> cells;
    std::array<u8, DramTimingRows> rowAvailable;  // A row of 0 is neither shown nor reachable.
    std::array<const char16_t*, DramTimingRows> rowNames;
    std::array<const char16_t*, DramTimingColumns> columnNames;
    std::array<const char16_t*, DramModuleInfoTexts> info;
};
static_assert(offsetof(DramTimingData, rowAvailable) == 1800 && offsetof(DramTimingData, rowNames) == 1808);
static_assert(offsetof(DramTimingData, columnNames) == 1848 && offsetof(DramTimingData, info) == 1928);

enum class DramType : u8 {
    Ddr3 = 3,
    Ddr4 = 4,
};

struct MemoryTweakGroup {
    u8 reserved1;
    DramType type;
    std::array<u8, 6> reserved2;
    const u8* spd;  // DramSpdBlockSize bytes of the module.
    u64 reserved3;
    u64 present;  // Non-zero when the slot holds a module.
    const DramTimingData* timings;
    const char16_t* name;  // Of the slot.
};
static_assert(sizeof(MemoryTweakGroup) == 48 && offsetof(MemoryTweakGroup, type) == 1);
static_assert(offsetof(MemoryTweakGroup, spd) == 8 && offsetof(MemoryTweakGroup, present) == 24);
static_assert(offsetof(MemoryTweakGroup, timings) == 32 && offsetof(MemoryTweakGroup, name) == 40);

// The block through which the tweaker hands the service the slot it opens on; the service's to use.
struct DramWorkingBlock {
    u8* spd;  // DramSpdBlockSize bytes.
    std::array<std::array<DramTimingCell, DramTimingColumns>, DramTimingRows> cells;
    std::array<u8, 50> cleared;
    std::array<u8, 6> reserved;
};
static_assert(sizeof(DramWorkingBlock) == 1864);

struct MemoryTweakProtocol {
    static constexpr Guid Id = "C53ECA73-C1D7-43B5-9717-A435B203A86B"_guid;

    const MemoryTweakGroup* groups;
    DramWorkingBlock* working;  // The tweaker allocates it when it is null.
    std::array<u64, 2> reserved1;
    EFI_STATUS(EFIAPI* Refresh)();  // Called before the data is read.
    std::array<u64, 3> reserved2;
    u8 groupCount;
    u8 reserved3;
    u16 rowCount;     // At most DramTimingRows.
    u16 columnCount;  // At most DramTimingColumns.
    u16 reserved4;
    // Stored by the setup driver: opens the DRAM tweaker on the given group. The handle is not used.
    EFI_STATUS(EFIAPI* RunTweaker)(HiiHandle handle, u16 group);
};
static_assert(offsetof(MemoryTweakProtocol, working) == 8 && offsetof(MemoryTweakProtocol, Refresh) == 32);
static_assert(offsetof(MemoryTweakProtocol, groupCount) == 64 && offsetof(MemoryTweakProtocol, rowCount) == 66);
static_assert(offsetof(MemoryTweakProtocol, columnCount) == 68 && offsetof(MemoryTweakProtocol, RunTweaker) == 72);
