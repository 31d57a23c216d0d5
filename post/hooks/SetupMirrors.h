// Small hooks that keep variables of the platform's other drivers in step with "Setup": the scrambled mirror "Ep",
// the save counter, the POST toggle flag and its key, the storage settings that survive loading defaults, and the
// settings whose defaults the platform supplies.
#pragma once

#include "post/hooks/HookVariables.h"

namespace Nv {

inline constexpr NvVariable Ep{u"Ep", "73DAD563-8F27-42AF-918F-8651EB0A93EF"_guid};
inline constexpr NvVariable SetUpdateCountVar{u"SetUpdateCountVar", "81C76078-BFDE-4368-9790-570914C01A65"_guid};
inline constexpr NvVariable StorageRestoreConfig{u"TVXRSTConfigData", BoardVariableGuid};
inline constexpr NvVariable PlatformConfig{u"TorvexPlatformConfig", SetupVariableGuid};

}  // namespace Nv

// "Ep": five "Setup" fields as the management engine's drivers read them, the two keys scrambled.
struct [[gnu::packed]] EpRecord {
    u8 reserved0;
    u8 enable;
    u8 mode;
    u8 reserved3[5];
    u64 scrambledKeyA;
    u64 scrambledKeyB;
    u32 policy;
    u8 reserved28[4];
};
static_assert(sizeof(EpRecord) == 32);

// "TVXRSTConfigData": the storage settings to put back after defaults are loaded.
struct [[gnu::packed]] StorageRestoreRecord {
    u8 restore;  // 1: put them back.
    u8 rstEnable;
    u8 sataMode;
    u8 raidOptionRom;
    u8 nvmeRaid;
};
static_assert(sizeof(StorageRestoreRecord) == 5);

// After saving.
void MirrorEpSettings();
void CountSetupSaves();
void StorePostToggleFlag();
// Consoles ready: the key that toggles the POST toggle flag. Asks for no screen to be put back.
bool RegisterPostToggleKey();
class VariableCopy;
struct MessageBoxTemplate;

// After the engine's own load of defaults, at the load-defaults hook point.
EFI_STATUS RestoreRaidSettings(const VariableCopy& defaults, const MessageBoxTemplate& confirm);
// After defaults were loaded.
EFI_STATUS ApplyPlatformSetupDefaults();

// The flag as the key has left it.
bool PostToggleFlag();

// What an earlier load of the driver left: dropped, as it belonged to that load's firmware.
void ForgetPostToggleKey();
