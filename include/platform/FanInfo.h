// The board's fan headers as its fan service describes them: one descriptor per header, in the order of their
// settings blocks in "Setup", with the limits of the curve that a fan may take and its three preset curves. The fan
// tuning page takes the list through GetFanList; the easy mode's fan tile reads the same descriptors through `fans`.
#pragma once

#include <array>
#include <cstddef>

#include "uefi/Status.h"

// A preset curve: five temperatures in °C, then the duties in percent at the first four.
struct [[gnu::packed]] FanPresetCurve {
    std::array<u8, 5> temperatures;
    std::array<u8, 4> duties;
};
static_assert(sizeof(FanPresetCurve) == 9);

enum class FanPreset : u8 {
    Silent = 0,
    Standard = 1,
    Performance = 2,
};
inline constexpr usize FanPresetCount = 3;

// The end of a list of excluded values, and the whole of an empty one.
inline constexpr u16 FanListEnd = 255;

struct [[gnu::packed]] FanDescriptor {
    u16 nameId;      // In the service's package; NoFanName for none.
    u8 sourceCount;  // Temperature sources the fan may follow: 0, 1 (the processor) or 2 (and the board).
    const u16* excludedTemperatures;  // Ascending, ended by FanListEnd; never null.
    const u16* excludedDuties;
    u16 maxTemperature;             // The highest temperature that a curve point may take.
    u16 minTemperatureP5;           // The lowest temperature of the curve's last point.
    const FanPresetCurve* presets;  // FanPresetCount curves, by FanPreset.
    u16 setupOffset;                // Of the fan's settings block in "Setup".
    std::array<u8, 20> reserved;
    u8 useCommonName;  // Non-zero: the fan is shown by the service's common name.
};
static_assert(sizeof(FanDescriptor) == 54);
static_assert(offsetof(FanDescriptor, excludedTemperatures) == 3 && offsetof(FanDescriptor, maxTemperature) == 19);
static_assert(offsetof(FanDescriptor, presets) == 23 && offsetof(FanDescriptor, setupOffset) == 31);
static_assert(offsetof(FanDescriptor, useCommonName) == 53);

inline constexpr u16 NoFanName = 0xFFFF;

// Packed as the service lays it out: no padding between its fields.
struct [[gnu::packed]] FanInfoProtocol {
    static constexpr Guid Id = "C6BFFE24-006A-452F-BC16-FBD8D2C13689"_guid;

    u16 commonNameId;
    HiiHandle names;  // The package that holds the names of the fans.
    u8 fanCount;
    const FanDescriptor* fans;
    // Called without the interface. The list stays the service's.
    EFI_STATUS(EFIAPI* GetFanList)(u8* count, const FanDescriptor** list);
};
static_assert(offsetof(FanInfoProtocol, names) == 2 && offsetof(FanInfoProtocol, fans) == 11);
static_assert(offsetof(FanInfoProtocol, GetFanList) == 19);
