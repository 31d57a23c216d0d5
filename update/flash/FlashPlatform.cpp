#include "update/flash/FlashPlatform.h"

#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "platform/BoardInfo.h"
#include "render/GraphicsScreen.h"
#include "render/Pointer.h"
#include "runtime/Hardware.h"
#include "update/flash/FlashScreens.h"

namespace {

constexpr u16 PciAddressPort = 0xCF8;
constexpr u16 PciDataPort = 0xCFC;
// The address port's enable bit, the bus, device and function bits of a packed address, and its register's dword.
constexpr u32 PciConfigEnable = 0x80000000;
constexpr u32 PciBusDeviceFunction = 0xFFFF00;
constexpr u32 PciDwordBits = 0xFC;
constexpr u16 ResetControlPort = 0xCF9;
constexpr u8 FullReset = 0x0E;  // Full reset, system reset, CPU reset.

constexpr u16 Pm1StatusPort = 0x1800;
constexpr u16 Pm1EnablePort = 0x1802;
constexpr u16 PmTimerPort = 0x1808;
constexpr u16 SmiEnablePort = 0x1830;
constexpr u16 GlobalAndPowerButtonEnable = 0x0120;
constexpr u32 PmTimerMask = 0xFFFFFF;
constexpr u32 GlobalResetDelayTicks = 14320;  // About 4 ms of the 3.579545 MHz timer.

// Register 0xAC of device 0:31:2 through the configuration window: bit 20 turns the next reset into a global one.
constexpr u64 PowerManagementControl = 0xE00FA0AC;
constexpr u32 GlobalResetEnable = 1u << 20;

constexpr u16 KeyboardDataPort = 0x60;
constexpr u16 KeyboardCommandPort = 0x64;
constexpr u8 NoController = 0xFF;
constexpr u8 DisableKeyboard = 0xAD;
constexpr u8 EnableKeyboard = 0xAE;
constexpr u16 InterruptMaskPort = 0x21;
constexpr u8 KeyboardIrq = 1u << 1;

constexpr u64 ReFlashGpioPad = 0xFDAE0820;

void ClearPm1Status()
{
    Hardware::OutPort<u16>(Pm1StatusPort, Hardware::InPort<u16>(Pm1StatusPort));
}

bool HasKeyboardController()
{
    return Hardware::InPort<u8>(KeyboardDataPort) != NoController;
}

u32 ReadPmTimer()
{
    return Hardware::InPort<u32>(PmTimerPort) & PmTimerMask;
}

// The 24-bit timer may wrap once on the way to the target; a wrap that was not expected ends the wait early rather
// than never.
void WaitPmTicks(u32 ticks)
{
    u32 previous = ReadPmTimer();
    u32 target = previous + ticks;
    if (target > PmTimerMask) {
        target &= PmTimerMask;
        for (u32 now = ReadPmTimer();; now = ReadPmTimer()) {
            const bool wrapped = now < previous;
            previous = now;
            if (wrapped)
                break;
        }
    }
    for (u32 now = ReadPmTimer(); now < target; now = ReadPmTimer()) {
        if (now < previous)
            return;
        previous = now;
    }
}

void ModifyPad(u32 clear, u32 set)
{
    Hardware::WriteMemory<u32>(ReFlashGpioPad, (Hardware::ReadMemory<u32>(ReFlashGpioPad) & ~clear) | set);
}

[[noreturn]] void WaitForever()
{
    for (;;)
        __asm__ volatile("pause");
}

// A reset never unwinds: the progress popup, the pointer and the screen close first.
void CloseScreens()
{
    DestroyProgressPopup();
    StopPointer();
    CloseGraphicsScreen();
}

}  // namespace

u8 PciRead8(u32 address)
{
    // Nothing may use the address port between our write and our read.
    const RaisedTpl quiet(Tpl::HighLevel);
    const u32 saved = Hardware::InPort<u32>(PciAddressPort);
    Hardware::OutPort<u32>(PciAddressPort,
                           PciConfigEnable + ((address >> 4) & PciBusDeviceFunction) + (address & PciDwordBits));
    const u8 value = Hardware::InPort<u8>(static_cast<u16>(PciDataPort + (address & 3)));
    Hardware::OutPort<u32>(PciAddressPort, saved);
    return value;
}

u32 GetBoardBiosVersion()
{
    const BoardInfoProtocol* board = FindProtocol<BoardInfoProtocol>();
    return board ? FirmwareVersionNumber(*board) : 0;
}

void LockInputWhileFlashing()
{
    Hardware::OutPort<u16>(Pm1EnablePort, Hardware::InPort<u16>(Pm1EnablePort) & u16(~GlobalAndPowerButtonEnable));
    ClearPm1Status();
    if (!HasKeyboardController())
        return;
    Hardware::OutPort<u8>(KeyboardCommandPort, DisableKeyboard);
    Hardware::OutPort<u8>(InterruptMaskPort, Hardware::InPort<u8>(InterruptMaskPort) | KeyboardIrq);
}

void UnlockInputAfterFlashing()
{
    ClearPm1Status();
    Hardware::OutPort<u16>(Pm1EnablePort, GlobalAndPowerButtonEnable);
    if (!HasKeyboardController())
        return;
    Hardware::OutPort<u8>(KeyboardCommandPort, EnableKeyboard);
    Hardware::OutPort<u8>(InterruptMaskPort, Hardware::InPort<u8>(InterruptMaskPort) & ~KeyboardIrq);
}

void SetGpioPadOutputLow()
{
    ModifyPad((1u << 31) | (1u << 30), 0);
    ModifyPad(0, 1u << 9);
    ModifyPad(1u << 8, 0);
    ModifyPad(1u << 0, 0);
}

void ColdReset()
{
    CloseScreens();
    Hardware::OutPort<u8>(ResetControlPort, FullReset);
    ResetSystem(ResetType::Cold);
}

void GlobalReset()
{
    CloseScreens();
    WaitPmTicks(GlobalResetDelayTicks);
    Hardware::OutPort<u32>(SmiEnablePort, 0);
    Hardware::WriteMemory<u32>(PowerManagementControl,
                               Hardware::ReadMemory<u32>(PowerManagementControl) | GlobalResetEnable);
    Hardware::OutPort<u8>(ResetControlPort, FullReset);
    WaitForever();
}
