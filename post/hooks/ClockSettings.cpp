#include "post/hooks/ClockSettings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "platform/PostFlags.h"
#include "post/hooks/HookVariables.h"
#include "post/hooks/PlatformHooks.h"
#include "runtime/Hardware.h"

namespace {

// The bytes of "CpuSetup" that the clock programming reads.
namespace cpu_setup {

constexpr usize ClockGating = 1202;  // Bits 3..1 of the SPI register.
constexpr usize ClockSpread = 1208;  // Bit 12.
constexpr usize TurboRatio = 1429;
constexpr usize PowerGating = 1467;  // Bits 1..0 of the power-management register.
constexpr usize RatioMode = 1667;    // 1: the ratio below, 2: the turbo ratio.
constexpr usize Ratio = 1668;

}  // namespace cpu_setup

constexpr u16 UpperCmosIndexPort = 0x72;
constexpr u16 UpperCmosDataPort = 0x73;

constexpr u64 PowerManagementBaseRegister = 0xE00FA048;  // Bus 0, device 31, function 2, offset 0x48.
constexpr u64 SpiBaseRegister = 0xE00FD010;              // Bus 0, device 31, function 5, offset 0x10.
constexpr u64 PowerManagementClockOffset = 0xEC;
constexpr u64 SpiClockOffset = 0xF8;
constexpr u64 SpiClockLockOffset = 0xF4;
constexpr u32 PerformanceControlMsr = 0x194;

constexpr u64 DefaultBaseClock = 1000;  // In units of 100 kHz: 100 MHz.
constexpr u64 HundredKilohertz = 100000;
constexpr u8 IccClock = 1;
constexpr u32 ResetForClockChange = 3;

// The spread value of each "Setup" spread setting; the second depends on whether the base clock is the default.
constexpr u8 SpreadValues[] = {0, 13, 13, 17, 23, 50};

// The few settings that the clock programming compares and writes, as read at the first user interface and again
// before the reset. Plain values: nothing of them lives on the pool.
struct ClockSettingsCopy {
    bool read = false;
    u16 baseClock = 0;
    std::array<u8, 6> cpu{};  // By CpuByte below.
};

enum CpuByte : usize { ClockGatingByte, ClockSpreadByte, TurboRatioByte, PowerGatingByte, RatioModeByte, RatioByte };
constexpr std::array<usize, 6> CpuByteOffsets = {cpu_setup::ClockGating, cpu_setup::ClockSpread, cpu_setup::TurboRatio,
                                                 cpu_setup::PowerGating, cpu_setup::RatioMode,   cpu_setup::Ratio};

struct ClockSnapshots {
    ClockSettingsCopy snapshot;
    ClockSettingsCopy current;
    bool cpuRead = false;  // The current copy's "CpuSetup" was read.
    bool iccChanged = false;
};
constinit ClockSnapshots clocks;

constinit const ClockResetCheckProtocol ClockResetCheck{.revision = 1, .CheckClockReset = CheckClockReset};

EFI_STATUS SendIccMessage(IccClockMessage& message, u32 command)
{
    if (IsIccMessagingBlocked())
        return EFI_UNSUPPORTED;
    auto* heci = TRY(LocateProtocol<HeciProtocol>());
    u32 mode = 6;
    if (Failed(heci->GetMode(&mode)) || mode != 0)
        return EFI_UNSUPPORTED;
    u32 status = 0;
    if (Failed(heci->GetStatus(&status)) || (status & 0xF) != 0)
        return EFI_NOT_READY;
    message.header = icc::MessageHeader;
    message.command = command;
    message.status = 0;
    message.length = icc::MessageLength;
    message.reserved16 = 0;
    u32 answerLength = sizeof(message);
    TRY(heci->SendWithAck(0, reinterpret_cast<u32*>(&message), sizeof(message), &answerLength, 0, icc::EngineAddress));
    return message.status != 0 ? EFI_DEVICE_ERROR : EFI_SUCCESS;
}

// "Setup" and "CpuSetup" as far as the clock programming needs them; a copy whose "Setup" cannot be read is none.
ClockSettingsCopy ReadClockSettings(bool* cpuRead)
{
    ClockSettingsCopy copy;
    if (const auto setup = ReadSetupVariable()) {
        copy.read = true;
        copy.baseClock = (*setup)->baseClock;
    }
    const auto cpu = ReadCpuSetup();
    if (cpu)
        for (usize i = 0; i < CpuByteOffsets.size(); ++i)
            copy.cpu[i] = (*cpu)[CpuByteOffsets[i]];
    if (cpuRead)
        *cpuRead = cpu.has_value();
    return copy;
}

// The dword at a base register with its low 12 bits cleared; none when nothing answers there.
std::optional<u64> RegisterBase(u64 baseRegister)
{
    const u32 value = Hardware::ReadMemory<u32>(baseRegister);
    const u64 base = value & ~u64{0xFFF};
    if (value == 0xFFFFFFFF || base == 0)
        return std::nullopt;
    return base;
}

}  // namespace

u8 ReadUpperCmos(u8 index)
{
    Hardware::OutPort<u8>(UpperCmosIndexPort, index);
    return Hardware::InPort<u8>(UpperCmosDataPort);
}

void WriteUpperCmos(u8 index, u8 value)
{
    Hardware::OutPort<u8>(UpperCmosIndexPort, index);
    Hardware::OutPort<u8>(UpperCmosDataPort, value);
}

bool IsIccMessagingBlocked()
{
    return FindGuidHob(IccMessagingBlockedHobGuid).has_value() || LocateInterface(MePresenceProtocolGuid).has_value();
}

EFI_STATUS GetIccClockSettings(IccClockMessage* message)
{
    if (IsIccMessagingBlocked())
        return EFI_UNSUPPORTED;
    if (!message)
        return EFI_INVALID_PARAMETER;
    IccClockMessage request{};
    request.clock = message->clock;
    request.selector = message->selector;
    const EFI_STATUS status = SendIccMessage(request, icc::GetClockSettings);
    if (status == EFI_SUCCESS || status == EFI_DEVICE_ERROR)
        *message = request;
    return status;
}

EFI_STATUS SetIccClockSettings(const IccClockMessage& message)
{
    IccClockMessage request = message;
    return SendIccMessage(request, icc::SetClockSettings);
}

u8 ApplyIccClockSettings()
{
    const auto setup = ReadSetupVariable();
    if (!setup || !LocateInterface(IccPolicyProtocolGuid) || !FindProtocol<PlatformPostFlagsProtocol>())
        return 0;
    IccClockMessage reported{.clock = IccClock, .selector = 0};
    // Settings that could not be read are not the clock's: nothing is changed from them.
    if (Failed(GetIccClockSettings(&reported)))
        return 0;
    IccClockMessage second{.clock = IccClock, .selector = 1};
    GetIccClockSettings(&second);

    const u16 baseClock = (*setup)->baseClock;
    const u64 target =
        std::min<u64>((baseClock != 0 ? baseClock : DefaultBaseClock) * HundredKilohertz, reported.maximumFrequency);
    const u64 current = reported.currentFrequency;
    bool changed = (target > current ? target - current : current - target) >= HundredKilohertz;
    IccClockMessage request{};
    request.clock = IccClock;
    request.setFrequency = changed ? static_cast<u32>(target) : reported.setFrequency;

    const u8 spreadSetting = (*setup)->spreadSpectrum;
    u8 spread = reported.spreadValue;  // A setting without a defined value keeps what the clock has.
    if (spreadSetting < std::size(SpreadValues))
        spread = spreadSetting == 2 && baseClock != 0 ? 0 : SpreadValues[spreadSetting];
    if (spread != reported.spreadValue) {
        request.spreadValue = spread;
        request.spreadMode = icc::SpreadChanged;
        changed = true;
    } else {
        request.spreadValue = reported.spreadValue;
        request.spreadMode = reported.spreadMode;
    }

    if (changed) {
        request.flags = static_cast<u16>((request.flags | 0x8) & ~0x30);
        // Only settings that the clock took are marked as sent.
        if (Succeeded(SetIccClockSettings(request))) {
            WriteVariable(Nv::ZorIccVariable, u8{1});
            WriteUpperCmos(ClockSentCmosRegister, 1);
        }
    } else {
        if (ReadVariable<u8>(Nv::ZorIccVariable).value_or(0) == 1)
            WriteVariable(Nv::ZorIccVariable, u8{0});
        if (baseClock == 0)
            WriteUpperCmos(ClockSentCmosRegister, 0);
    }
    return ReadUpperCmos(ClockSentCmosRegister);
}

void ApplyIccClockSettingsHook()
{
    ApplyIccClockSettings();
}

void SnapshotClockSetup()
{
    clocks.snapshot = ReadClockSettings(nullptr);
}

EFI_STATUS ApplyClockSettingsBeforeReset()
{
    if (ReadVariable<u8>(Nv::ZorIccVariable).value_or(0) != 0)
        clocks.iccChanged = true;
    clocks.current = ReadClockSettings(&clocks.cpuRead);
    if (!clocks.cpuRead)
        return StatusOf(ReadCpuSetup());
    ProgramClockRegisters();
    return StatusOf(InstallProtocol(ClockResetCheck));
}

void ProgramClockRegisters()
{
    // Without both copies of "Setup" and the current "CpuSetup" there is nothing to program from.
    if (!clocks.current.read || !clocks.snapshot.read || !clocks.cpuRead)
        return;
    const u16 baseClock = clocks.current.baseClock;
    if (baseClock != clocks.snapshot.baseClock && baseClock == 0)
        return;
    const auto& cpu = clocks.current.cpu;

    if (const auto base = RegisterBase(PowerManagementBaseRegister)) {
        const u64 address = *base + PowerManagementClockOffset;
        const u32 value = Hardware::ReadMemory<u32>(address);
        const u32 wanted = cpu[PowerGatingByte] & 0x3;
        if ((value & 0x3) != wanted)
            Hardware::WriteMemory<u32>(address, (value & ~u32{0x3}) | wanted);
    }

    const auto base = RegisterBase(SpiBaseRegister);
    if (!base)
        return;
    u16 clock = Hardware::ReadMemory<u16>(*base + SpiClockOffset);
    clock = static_cast<u16>(cpu[ClockSpreadByte] > 0 ? clock | 0x1000 : clock & ~0x1000);
    clock = static_cast<u16>((clock & ~0xE) | (cpu[ClockGatingByte] & 0x7) << 1);

    const u8 mode = cpu[RatioModeByte];
    u32 ratio = mode == 1 ? cpu[RatioByte] : mode == 2 ? cpu[TurboRatioByte] : 0;
    if (ratio >= GetBrandStringRatio())
        ratio = 0;
    ratio &= 0x3F;
    if (ratio != ((clock >> 6) & 0x3F)) {
        const u64 control = Hardware::ReadMsr(PerformanceControlMsr);
        Hardware::WriteMsr(PerformanceControlMsr, (control & ~u64{0xFF00}) | u64{ratio} << 8 | 0x10000);
        clock = static_cast<u16>((clock & ~0xFC0) | ratio << 6);
    }
    Hardware::WriteMemory<u16>(*base + SpiClockOffset, clock);
    const u64 lock = *base + SpiClockLockOffset;
    Hardware::WriteMemory<u8>(lock, Hardware::ReadMemory<u8>(lock) | 1);
}

u32 GetBrandStringRatio()
{
    const auto brand = ProcessorBrandString();
    // Leading blanks go and runs of blanks become one, as the brand string pads the model name.
    std::string text;
    for (const char c : brand) {
        if (c == '\0')
            break;
        if (c == ' ' && (text.empty() || text.back() == ' '))
            continue;
        text.push_back(c);
    }
    const usize ghz = text.find("GHz");
    const usize mhz = text.find("MHz");
    const usize unit = std::min(ghz, mhz);
    if (unit == std::string::npos)
        return 0;
    const bool gigahertz = unit == ghz;
    usize start = unit;
    while (start > 0 && unit - start < 4 &&
           ((text[start - 1] >= '0' && text[start - 1] <= '9') || text[start - 1] == '.'))
        --start;
    char digits[4] = {'0', '0', '0', '0'};
    usize at = 0;
    for (usize i = start; i < unit && at < 4; ++i) {
        if (gigahertz && text[i] == '.')
            continue;
        digits[at++] = text[i];
    }
    if (gigahertz)
        digits[3] = '0';
    u32 megahertz = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9')
            break;
        megahertz = megahertz * 10 + static_cast<u32>(digit - '0');
    }
    return megahertz / 100;
}

u32 EFIAPI CheckClockReset(u32 resetType)
{
    const auto differs = [](CpuByte byte) { return clocks.snapshot.cpu[byte] != clocks.current.cpu[byte]; };
    if (clocks.iccChanged || differs(PowerGatingByte) || differs(ClockGatingByte))
        return ResetForClockChange;
    return resetType;
}

void ForgetClockSnapshots()
{
    std::construct_at(&clocks);
}
