// The clock settings of "Setup" and "CpuSetup" carried to the hardware: after each save the requested base clock
// and spread go to the integrated clock controller over the management engine's HECI interface; on the way to the
// reset that ends setup the chipset's clock and ratio registers are programmed, and the platform's reset code learns
// through ClockResetCheckProtocol whether the change needs a reset of its own.
#pragma once

#include "core/support/Nvram.h"
#include "platform/ManagementEngine.h"

namespace Nv {

// 1 while clock settings that were sent wait for the platform to take them up.
inline constexpr NvVariable ZorIccVariable{u"ZorIccVariable", "E22110EA-7E23-41D2-8623-60034C10C8D6"_guid,
                                           VariableAttributes::StoredForFirmware};

}  // namespace Nv

struct ClockResetCheckProtocol {
    static constexpr Guid Id = "F46DD670-36C2-4437-93C5-8E046582E6C3"_guid;

    u64 revision;
    u32(EFIAPI* CheckClockReset)(u32 resetType);
};
static_assert(sizeof(ClockResetCheckProtocol) == 16);

// The upper CMOS bank's register that tells the platform that new clock settings were sent.
inline constexpr u8 ClockSentCmosRegister = 0x99;

bool IsIccMessagingBlocked();
EFI_STATUS GetIccClockSettings(IccClockMessage* message);
EFI_STATUS SetIccClockSettings(const IccClockMessage& message);
// Returns the CMOS register's value afterwards.
u8 ApplyIccClockSettings();
void ApplyIccClockSettingsHook();

void SnapshotClockSetup();
EFI_STATUS ApplyClockSettingsBeforeReset();
void ProgramClockRegisters();
// The processor's rated frequency in units of 100 MHz, from its brand string; 0 when it names none.
u32 GetBrandStringRatio();
u32 EFIAPI CheckClockReset(u32 resetType);

// The upper CMOS bank, through index port 0x72 and data port 0x73.
u8 ReadUpperCmos(u8 index);
void WriteUpperCmos(u8 index, u8 value);

// What an earlier load of the driver left: dropped, as it belonged to that load's firmware.
void ForgetClockSnapshots();
