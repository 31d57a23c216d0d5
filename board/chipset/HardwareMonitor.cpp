/*
 * Keeps the simulated monitor chip's registers filled with plausible readings. Starting it writes
 * them once and sets a periodic timer; each tick advances a shared step counter and writes them
 * again from the sensor levels. Everything goes through one setter into the chipset's register
 * map, so port reads find it there.
 */
#include "board/chipset/HardwareMonitor.h"

#include "board/chipset/SimulatedChipset.h"
#include "core/support/Event.h"
#include "core/support/Firmware.h"

namespace {

constexpr u8 BankRegister = 0x4E;

constinit HardwareMonitorSensors sensors;
constinit u32 step = 0;

// The fans' high and low counter registers of bank 4, by hardware index.
constexpr u8 FanRegisters[6][2] = {{0xC2, 0xC3}, {0xC4, 0xC5}, {0xC6, 0xC7}, {0xC8, 0xC9}, {0xCA, 0xCB}, {0xC0, 0xC1}};

// A small wobble that repeats every eight seconds: 0, 1, 1, 0, -1, -1, 0, 1.
i32 Wobble(u32 phase)
{
    constexpr i32 pattern[] = {0, 1, 1, 0, -1, -1, 0, 1};
    // The pattern's length divides 2^32, so the step counter can wrap without a jump.
    return pattern[phase % 8];
}

void WriteReadings()
{
    const i32 drift = sensors.drifting ? 1 : 0;
    // Nine bits of half degrees: 91 gives 45 in register 0x50 and bit 7 set in 0x51, which is 45.5
    // degrees.
    const u32 cpu = static_cast<u32>(sensors.cpuHalfDegrees + drift * Wobble(step)) & 0x1FF;
    SetHardwareMonitorRegister(1, 0x50, static_cast<u8>(cpu >> 1));
    SetHardwareMonitorRegister(1, 0x51, static_cast<u8>((cpu & 1) << 7));
    SetHardwareMonitorRegister(0, 0x27, static_cast<u8>(sensors.boardDegrees + drift * Wobble(step + 3)));
    SetHardwareMonitorRegister(4, 0x80, static_cast<u8>(sensors.cpuVoltageSteps + drift * Wobble(step + 5)));
    for (usize fan = 0; fan < sensors.fanCounts.size(); ++fan) {
        const i32 level = sensors.fanCounts[fan];
        // A level of 0 is a stopped fan and must not wobble. Others move by up to 9 counts: 1850
        // is written as 0x07 and 0x3A.
        const i32 count = level == 0 ? 0 : level + 9 * drift * Wobble(step + u32(fan));
        SetHardwareMonitorRegister(4, FanRegisters[fan][0], static_cast<u8>(count >> 8));
        SetHardwareMonitorRegister(4, FanRegisters[fan][1], static_cast<u8>(count & 0xFF));
    }
}

void EFIAPI Drift(EfiEvent, void*)
{
    // The timer keeps running while the readings are held, but registers that were set directly
    // stay untouched.
    if (!sensors.drifting)
        return;
    ++step;
    WriteReadings();
}

}  // namespace

HardwareMonitorSensors& BoardHardwareMonitor()
{
    return sensors;
}

void SetHardwareMonitorRegister(u8 bank, u8 reg, u8 value)
{
    // The bank register has one key for all banks, since it is what selects them. Bank 4, register
    // 0xC2 becomes 0x4C2.
    BoardChipset().monitor.Set(reg == BankRegister ? u16{BankRegister} : static_cast<u16>(bank % 8u * 256 + reg),
                               value);
}

EFI_STATUS StartHardwareMonitor()
{
    WriteReadings();
    EfiEvent timer = nullptr;
    TRY(BootServices().CreateEvent(EventType::Timer | EventType::NotifySignal, Tpl::Callback, Drift, nullptr, &timer));
    return BootServices().SetTimer(timer, TimerType::Periodic, u64(Seconds(1)));
}
