// "Setup", the board's main settings: one record that the board's forms edit, and that POST, the boot manager, the
// easy mode and the board tools read and write whole or field by field. Its layout is fixed: other drivers of the
// platform and the user default profiles on disk keep it byte for byte, so a field never moves and new fields take
// reserved bytes.
#pragma once

#include <array>
#include <cstddef>

#include "uefi/Types.h"

inline constexpr Guid SetupVariableGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
// The board's own variables beside "Setup": favourite boot devices, USB keys, storage settings kept over defaults.
inline constexpr Guid BoardVariableGuid = "8F132913-6907-4192-A227-6CBCD7A50E6C"_guid;

// The settings of one fan header, as the fan tuning keeps them.
struct [[gnu::packed]] FanSettings {
    u8 mode;    // 0 Customize, 1 Silent, 2 Standard, 3 Performance, 4 Full Speed.
    u8 source;  // The temperature that the fan follows: 0 the processor's, 1 the board's.
    // The Customize curve: five temperatures in °C, and the duties in percent at the first four.
    std::array<u8, 5> temperatures;
    std::array<u8, 4> duties;
    std::array<u8, 3> reserved;  // The fan tuning leaves these as they are.
};
static_assert(sizeof(FanSettings) == 14);

inline constexpr usize FanHeaderCount = 6;

struct [[gnu::packed]] SetupVariable {
    // Main and Advanced.
    u8 bootUpNumLock;
    u8 fastBoot;
    u8 hyperThreading;
    u8 turboBoost;
    u8 cpuCStates;
    u8 virtualization;
    u8 onboardAudio;
    u8 onboardLan;
    u8 usbLegacy;
    u8 serialPort;
    u8 rtcAlarmEnable;
    u8 rtcAlarmDay;  // 0: every day.
    u8 rtcAlarmHour;
    u8 rtcAlarmMinute;
    u8 rtcAlarmSecond;
    u8 fanFailWarning;
    u8 deepSleep;
    u8 pcieLinkSpeed;
    u8 primaryDisplay;
    u8 aboveFourGDecoding;
    u8 wakeOnLan;
    std::array<char16_t, 16> assetTag;  // The owner's label for the machine, NUL-terminated.
    u8 ledLighting;
    std::array<u8, 1210> reserved1;
    u8 memoryGearDown;  // Cleared by the memory speed map above 2133.
    std::array<u8, 173> reserved2;
    // Read by the management engine's drivers through "Ep".
    u8 epEnable;
    u8 epMode;
    u8 reserved3;
    u32 epPolicy;
    u64 epKeyA;
    u64 epKeyB;
    std::array<u8, 270> reserved4;
    u8 dramSpeedMapOverride;
    std::array<u8, 3> dramSpeedMap;
    std::array<u8, 5> reserved5a;
    // The memory timings that the DRAM tweaker sets, in clocks unless said otherwise.
    u16 dramCasLatency;
    u8 reserved5b;
    u16 dramWriteRecoveryDdr4;
    u16 dramRasActiveTime;
    u16 dramRasPrecharge;  // Also the RAS to CAS delay: the two are set together.
    std::array<u8, 2> reserved5c;
    u16 dramRefreshCycle;
    u8 dramRowToRowDdr3;
    u8 reserved5d;
    u16 dramWriteRecoveryDdr3;
    u8 reserved5e;
    u8 dramCommandRateDdr3;  // 1T or 2T.
    u16 dramSpeed;           // In MT/s.
    u8 reserved5f;
    u16 dramRowToRowShort;  // Between banks of different groups.
    u16 dramRowToRowLong;   // Within a bank group.
    std::array<u8, 373> reserved5;
    u8 xmpProfile;  // 0 Auto, 1 Profile 1, 2 Profile 2.
    std::array<u8, 1814> reserved6;
    u8 sataMode;  // Restored from "TVXRSTConfigData" with the three below.
    std::array<u8, 7> reserved7;
    u8 raidOptionRom;
    std::array<u8, 3> reserved8;
    u8 nvmeRaid;
    std::array<u8, 14> reserved9;
    // The chipset settings whose defaults the platform supplies (SetupDefaultsSourceProtocol).
    std::array<u8, 13> platformSettings;
    std::array<u8, 148> reserved9a;
    u16 baseClock;  // In units of 100 kHz; 0 for the default.
    u8 spreadSpectrum;
    std::array<u8, 3> reserved10;
    u8 referenceTemperature;  // 0: automatic.
    std::array<FanSettings, FanHeaderCount> fans;
    std::array<u8, 10> reserved11;
    u8 csm;
    std::array<u8, 6> reserved12;
    u8 rstEnable;
    std::array<u8, 14> reserved13;
    u8 bootPicker;
    u8 bootPickerCountdown;
    u8 bootPickerSeconds;
    std::array<u8, 6> reserved14a;
    u16 dramVoltage;  // In mV.
    std::array<u8, 13> reserved14;
    u8 caseOpenWarning;
    u8 reserved15;
    u8 cpuEzOverclock;
    u8 optimizedOcRequest;  // The platform's overclocking driver loads its tested settings when this changes.
    std::array<u8, 2> reserved16;
    u8 logo;  // Non-zero: the full-screen logo rather than the POST messages.
    std::array<u8, 8> reserved17;
    u8 highResolutionConsole;  // Non-zero asks for a 1920-wide text mode.
    std::array<u8, 3> reserved18;
    u8 passwordPolicy;  // 2 at every boot, 1 before setup only, other values never.
    u8 startPage;       // The page that setup opens on; 9 for none.
    u8 reserved19;
    u8 postToggle;
    std::array<u8, 2> reserved20;
    u8 storageRestored;
    std::array<u8, 12> reserved21;
};
static_assert(sizeof(SetupVariable) == 4327);
static_assert(offsetof(SetupVariable, wakeOnLan) == 20 && offsetof(SetupVariable, assetTag) == 21);
static_assert(offsetof(SetupVariable, ledLighting) == 53);
static_assert(offsetof(SetupVariable, memoryGearDown) == 1264);
static_assert(offsetof(SetupVariable, epEnable) == 1438 && offsetof(SetupVariable, epMode) == 1439);
static_assert(offsetof(SetupVariable, epPolicy) == 1441 && offsetof(SetupVariable, epKeyA) == 1445);
static_assert(offsetof(SetupVariable, epKeyB) == 1453);
static_assert(offsetof(SetupVariable, dramSpeedMapOverride) == 1731 && offsetof(SetupVariable, dramSpeedMap) == 1732);
static_assert(offsetof(SetupVariable, dramCasLatency) == 1740 &&
              offsetof(SetupVariable, dramWriteRecoveryDdr4) == 1743);
static_assert(offsetof(SetupVariable, dramRasActiveTime) == 1745 && offsetof(SetupVariable, dramRasPrecharge) == 1747);
static_assert(offsetof(SetupVariable, dramRefreshCycle) == 1751 && offsetof(SetupVariable, dramRowToRowDdr3) == 1753);
static_assert(offsetof(SetupVariable, dramWriteRecoveryDdr3) == 1755);
static_assert(offsetof(SetupVariable, dramCommandRateDdr3) == 1758 && offsetof(SetupVariable, dramSpeed) == 1759);
static_assert(offsetof(SetupVariable, dramRowToRowShort) == 1762 && offsetof(SetupVariable, dramRowToRowLong) == 1764);
static_assert(offsetof(SetupVariable, xmpProfile) == 2139);
static_assert(offsetof(SetupVariable, dramVoltage) == 4274);
static_assert(offsetof(SetupVariable, sataMode) == 3954 && offsetof(SetupVariable, raidOptionRom) == 3962);
static_assert(offsetof(SetupVariable, nvmeRaid) == 3966 && offsetof(SetupVariable, platformSettings) == 3981);
static_assert(offsetof(SetupVariable, baseClock) == 4142 && offsetof(SetupVariable, spreadSpectrum) == 4144);
static_assert(offsetof(SetupVariable, referenceTemperature) == 4148 && offsetof(SetupVariable, fans) == 4149);
static_assert(offsetof(SetupVariable, csm) == 4243 && offsetof(SetupVariable, rstEnable) == 4250);
static_assert(offsetof(SetupVariable, bootPicker) == 4265 && offsetof(SetupVariable, bootPickerSeconds) == 4267);
static_assert(offsetof(SetupVariable, caseOpenWarning) == 4289 && offsetof(SetupVariable, cpuEzOverclock) == 4291);
static_assert(offsetof(SetupVariable, optimizedOcRequest) == 4292);
static_assert(offsetof(SetupVariable, logo) == 4295 && offsetof(SetupVariable, highResolutionConsole) == 4304);
static_assert(offsetof(SetupVariable, passwordPolicy) == 4308 && offsetof(SetupVariable, startPage) == 4309);
static_assert(offsetof(SetupVariable, postToggle) == 4311 && offsetof(SetupVariable, storageRestored) == 4314);
