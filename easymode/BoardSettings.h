// The board settings that the easy-mode tiles show and change without the setup pages: single bytes of "Setup" and
// of three other variables, the hardware monitor's fan counters and the formatting of its readings, the XMP speed
// map that rewrites the memory frequency when the XMP profile changes, the trigger of the platform's "Load Optimized
// CPU OC Setting" question, and the run-time strings that another driver supplies.
//
// While setup runs, everything here reads and writes the form browser's working copy, so NVRAM changes only when
// setup saves. A write reads the whole variable first and writes back what the read gave; a failed read writes
// nothing and is returned. Getters of a byte answer 0 when the read fails.
#pragma once

#include <array>
#include <optional>

#include "SetupForms.h"
#include "SetupVariable.h"
#include "core/support/Format.h"
#include "core/support/Nvram.h"
#include "core/support/Scoped.h"
#include "core/support/Strings.h"
#include "platform/NBPlatformData.h"
#include "post/hooks/SecureBootStatus.h"

namespace Nv {
// 1 byte: whether setup opens in easy mode; a missing variable means on. Never written by setup.
inline constexpr NvVariable TorvexEasySetup{u"TorvexEasySetup", BoardVariableGuid};
// 5 bytes: byte 0 non-zero offers the CPU EZ OC tile.
inline constexpr NvVariable EzConfigData{u"EzConfigData", SetupVariableGuid};
// 22 bytes: bytes 9 and 10 say whether the modules have XMP profile 1 and 2; the u16 at 19 is the board's flag
// for the 3200 MT/s mapping.
inline constexpr NvVariable NBPlatformData{u"NBPlatformData", SetupVariableGuid};
// 7 bytes; byte 0 is Secure Boot on or off.
inline constexpr NvVariable SecureBootSetup{u"SecureBootSetup", SecureBootSetupGuid};
// 4 bytes; byte 0 is read and written by the storage tile.
inline constexpr NvVariable TorvexPlatformConfig{u"TorvexPlatformConfig", SetupVariableGuid};
}  // namespace Nv

// While one exists, reads of "Setup" through the working copy share one read: a page draw makes one, so that its
// tiles do not each make the browser's round trip of the whole variable. A write through the accessors ends the
// sharing. Nothing keeps a pointer into the cache's buffers, which a discard or defaults replace.
class SetupReadScope : Pinned {
public:
    SetupReadScope();
    ~SetupReadScope();
};

// "Setup" as the browser holds it, or the read's failure; shared inside a SetupReadScope.
Result<Buffer> ReadSetupSettings();
// Changes one byte of "Setup" (or the bytes of a u16, little-endian) in the working copy.
EFI_STATUS WriteSetupByte(usize offset, u8 value);

// Settings.
bool ReadEzConfigFlag();
u8 GetCpuEzOcSetting();
void LoadOptimizedCpuOcSetting();
// The CPU fan's mode in the fan block of the first fan that the fan tile lists: 1 -> 2 -> 3 -> 4 -> 1, and 0 -> 3.
void CycleCpuFanMode(u8 hardwareIndex = 0);
EFI_STATUS GetCsmSetting(u8& value);
EFI_STATUS SetCsmSetting(u8 value);
EFI_STATUS GetSecureBootSetting(u8& value);
EFI_STATUS SetSecureBootSetting(u8 value);
EFI_STATUS GetPlatformConfigByte(u8& value);
EFI_STATUS SetPlatformConfigByte(u8 value);
bool IsXmpAvailable();
u8 GetXmpProfileSetting();  // 0 Auto, 1 profile 1, 2 profile 2.
u16 GetXmpProfileCount();
// After the XMP profile setting changed: the memory frequency and base clock that the profile's speed maps to, and
// the settings that follow from the effective speed.
void ApplyXmpSpeedMap();

// Two switches with the value lists of an option.
struct EasyToggleValue {
    u16 value;
    StringId text;
};
struct EasyToggleRow {
    StringId prompt;
    EFI_STATUS (*get)(u8& value);
    EFI_STATUS (*set)(u8 value);
    std::array<EasyToggleValue, 2> values;
};
extern const std::array<EasyToggleRow, 2> EasyToggleTable;

// The hardware monitor at index port 0x295 and data port 0x296.
inline constexpr u16 HwMonitorIndexPort = 0x295;
inline constexpr u16 HwMonitorDataPort = 0x296;
// Selects a bank: register 0x4E becomes (old & keep) | set.
void SelectHwMonitorBank(u8 keep, u8 set);
u8 ReadHwMonitorRegister(u8 reg);
// The fan's counter, 0 for a stopped fan (164 and below) and for an index outside 0 to 5.
u16 ReadFanSpeed(u8 fan);

enum class ReadingUnit : u8 { Plain = 1, Degrees = 2, Rpm = 3 };
// A fixed-point reading: 451 with one decimal is "45.1", 5 with three "0.005"; " RPM" follows for Rpm. A negative
// value, or a unit outside the three, gives nothing.
std::optional<String> FormatReading(i64 value, ReadingUnit unit, u8 decimals);

// Run-time strings of the dynamic-string service: the memory slots' labels, the two lines of the system tile and the
// XMP profiles' descriptions. Missing service: nothing happens.
void RefreshDynamicStrings();
// Fills the system's string 352 from the service's first list.
void FillFirstDynamicString();
// The service's value for memory slot `slot` (non-zero: a module is present); 0 without the service.
u32 DynamicSlotValue(usize slot);
// Sets `ownId` of our package to the source text in every language that our package has, once: a text that holds a
// '%' is never taken as a format afterwards.
void CopyHiiStringToAllLanguages(HiiHandle ownHandle, StringId ownId, HiiHandle sourceHandle, StringId sourceId);
// Formats `id` of `package` with the arguments in every language of the package, once; later calls leave it as the
// first call made it, so that a '%' in an argument never becomes a directive.
void SetHiiStringFormatted(HiiHandle package, StringId id, FormatArguments arguments);
// A new load of the driver registers its package afresh, with none of these strings filled, and finds the service
// again.
void ForgetFilledStrings();
