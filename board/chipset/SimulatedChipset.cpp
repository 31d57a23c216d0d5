#include "board/chipset/SimulatedChipset.h"

#include <cstring>
#include <optional>

#include "board/DebugLog.h"
#include "board/chipset/HardwareMonitor.h"
#include "core/support/Protocols.h"
#include "runtime/Hardware.h"
#include "runtime/HardwareInstructions.h"

namespace {

// A range of addresses that belongs to the simulated chipset.
struct ChipsetRange {
    HardwareSpace space;
    u64 first;
    u64 last;
    const char* name;
    u8 width = 0;  // Only accesses of this width belong to the range; 0 for any.
};

enum RangeIndex : usize {
    PciAddress,
    PciData,
    PciWindow,
    PowerManagement,
    SuperIo,
    HardwareMonitor,
    UpperCmos,
    GpioPads,
    ChipsetRegisters,
    ControllerRegisters,
    LegacyRegion,
    Msrs,
};

constexpr std::array ChipsetRanges{
    // The reset control register at 0xCF9 lies inside the address port, but is reached by byte: that one is this
    // machine's own, and resets it.
    ChipsetRange{HardwareSpace::Port, 0xCF8, 0xCFB, "PCI configuration address", 4},
    ChipsetRange{HardwareSpace::Port, 0xCFC, 0xCFF, "PCI configuration data"},
    ChipsetRange{HardwareSpace::Memory, 0xE0000000, 0xEFFFFFFF, "PCI configuration window"},
    ChipsetRange{HardwareSpace::Port, 0x1800, 0x18FF, "ACPI power management"},
    ChipsetRange{HardwareSpace::Port, 0x2E, 0x2F, "super-I/O configuration"},
    ChipsetRange{HardwareSpace::Port, 0x290, 0x29F, "hardware monitor"},
    ChipsetRange{HardwareSpace::Port, 0x72, 0x73, "upper CMOS bank"},
    ChipsetRange{HardwareSpace::Memory, 0xFD000000, 0xFDFFFFFF, "GPIO pads"},
    ChipsetRange{HardwareSpace::Memory, 0xFE000000, 0xFE01FFFF, "power management and SPI registers"},
    ChipsetRange{HardwareSpace::Memory, 0xFE100000, 0xFE12FFFF, "HD Audio and network controller registers"},
    ChipsetRange{HardwareSpace::Memory, 0xE0000, 0xFFFFF, "legacy BIOS region"},
    // An MSR that this processor lacks would fault.
    ChipsetRange{HardwareSpace::Msr, 0, 0xFFFFFFFF, "model-specific registers"},
};
static_assert(ChipsetRanges.size() == Msrs + 1);

// One line on the log for the first access to each range is enough to see what the driver looks for.
constinit std::array<bool, ChipsetRanges.size()> reported{};

constinit SimulatedChipsetRegisters registers{};

constexpr u64 PciAddressPort = 0xCF8;
constexpr u64 PciDataPort = 0xCFC;
constexpr u64 Pm1StatusPort = 0x1800;
constexpr u64 Pm1EnablePort = 0x1802;
constexpr u64 PmTimerPort = 0x1808;
constexpr u64 SmiEnablePort = 0x1830;
constexpr u64 PowerManagementControl = 0xE00FA0AC;
constexpr u64 ReFlashPad = 0xFDAE0820;
constexpr u32 PmTicksPerRead = 358;
constexpr u32 PmTimerMask = 0xFFFFFF;
// Device 0:22:0, registers 0x40 to 0x43, as the address port selects them.
constexpr u32 MeStatusDword = 0x80000000 | (22u << 11) | 0x40;

// The chipset's own devices are bus 0 of the window; the buses behind its bridges are the machine's, whose window
// starts here.
constexpr u64 PciWindowBase = 0xE0000000;
constexpr u64 MachinePciWindow = 0xB0000000;

// The HD Audio controller (bus 0, device 31, function 3) and the network controller (function 6).
constexpr u64 AudioBarRegister = 0xE00FB010;
constexpr u64 LanBarRegister = 0xE00FE010;
constexpr u32 AudioBase = 0xFE100000;
constexpr u32 LanBase = 0xFE120000;
// The immediate command interface: the verb, the response, and the status whose bit 0 sends the verb and bit 1
// says that a response is there.
constexpr u64 AudioCommand = 0x60;
constexpr u64 AudioResponse = 0x64;
constexpr u64 AudioCommandStatus = 0x68;
constexpr u32 GetPinSense = 0xF09;
constexpr u32 PresenceDetected = 0x80000000;

// The firmware update's registers; nothing for an address that is none of them.
std::optional<u64> ReadUpdateRegister(HardwareSpace space, u64 address, u8 width, u64 nothing)
{
    if (space == HardwareSpace::Port) {
        if (address == PciAddressPort && width == 4)
            return registers.pciAddress;
        if (address >= PciDataPort && address + width <= PciDataPort + 4) {
            if ((registers.pciAddress & ~u32{3}) != MeStatusDword)
                return nothing;
            const u32 dword = (u32{registers.meStatusLow} << 16) | (u32{registers.meStatusHigh} << 8);
            return (dword >> (8 * (address - PciDataPort))) & nothing;
        }
        if (address == Pm1StatusPort && width == 2)
            return registers.pm1Status;
        if (address == Pm1EnablePort && width == 2)
            return registers.pm1Enable;
        if (address == PmTimerPort && width == 4)
            return registers.pmTimer = (registers.pmTimer + PmTicksPerRead) & PmTimerMask;
        if (address == SmiEnablePort && width == 4)
            return registers.smiEnable;
    }
    if (space == HardwareSpace::Memory && width == 4) {
        if (address == PowerManagementControl)
            return registers.powerManagementControl;
        if (address == ReFlashPad)
            return registers.reFlashPad;
    }
    return std::nullopt;
}

// Whether the write went to one of the firmware update's registers.
bool WriteUpdateRegister(HardwareSpace space, u64 address, u8 width, u64 value)
{
    if (space == HardwareSpace::Port) {
        if (address == PciAddressPort && width == 4)
            registers.pciAddress = static_cast<u32>(value);
        else if (address == Pm1StatusPort && width == 2)
            registers.pm1Status &= static_cast<u16>(~value);  // Written ones clear their bits.
        else if (address == Pm1EnablePort && width == 2)
            registers.pm1Enable = static_cast<u16>(value);
        else if (address == SmiEnablePort && width == 4)
            registers.smiEnable = static_cast<u32>(value);
        else
            return false;
        return true;
    }
    if (space == HardwareSpace::Memory && width == 4) {
        if (address == PowerManagementControl)
            registers.powerManagementControl = static_cast<u32>(value);
        else if (address == ReFlashPad)
            registers.reFlashPad = static_cast<u32>(value);
        else
            return false;
        return true;
    }
    return false;
}

const ChipsetRange* Claim(HardwareSpace space, u64 address, u8 width, bool write, usize* index)
{
    for (usize i = 0; i < ChipsetRanges.size(); ++i) {
        const ChipsetRange& range = ChipsetRanges[i];
        if (range.space != space || address < range.first || address > range.last ||
            (range.width != 0 && range.width != width))
            continue;
        if (!reported[i]) {
            reported[i] = true;
            BoardLog("chipset: first %a of the %a at %lx", write ? "write" : "read", range.name, address);
        }
        *index = i;
        return &range;
    }
    return nullptr;
}

constexpr u8 MonitorBankRegister = 0x4E;
constexpr u8 SuperIoUnlock = 0x87;
constexpr u8 SuperIoLock = 0xAA;
constexpr u8 SuperIoDeviceRegister = 7;

// The power-on values: the bases of the power-management and SPI registers in the configuration of bus 0 device 31,
// the processor's temperature target (100 degrees), and both strap pads high.
void PowerOn(ChipsetState& state)
{
    state.WriteMemory(0xE00FA048, 4, 0xFE000000);
    state.WriteMemory(0xE00FD010, 4, 0xFE010000);
    state.WriteMemory(0xFDAE0458, 4, 0x2);
    state.WriteMemory(0xFDAE0580, 4, 0x2);
    // The HD Audio controller, its jacks empty, and the network controller without a cable: the machine has neither
    // sound nor a network of its own.
    state.WriteMemory(AudioBarRegister, 4, AudioBase);
    state.WriteMemory(AudioBase + AudioResponse, 4, 0);
    state.WriteMemory(AudioBase + AudioCommandStatus, 4, 0);
    state.WriteMemory(LanBarRegister, 4, LanBase);
    state.WriteMemory(LanBase + 0x08, 4, 0);
    state.msrs.Set(0x1A2, u64{100} << 16);
}

u64 ReadPort(ChipsetState& state, usize range, u64 address)
{
    switch (range) {
    case SuperIo:
        if (address == 0x2F && state.superIoEntered >= 2)
            return state.superIo.Get(static_cast<u16>(state.SuperIoDevice() * 256 + state.superIoIndex), 0xFF);
        return 0xFF;
    case HardwareMonitor:
        if (address == 0x296)
            return state.monitor.Get(state.monitorIndex == MonitorBankRegister
                                         ? MonitorBankRegister
                                         : static_cast<u16>(state.MonitorBank() * 256 + state.monitorIndex),
                                     0xFF);
        return address == 0x295 ? state.monitorIndex : 0xFF;
    case UpperCmos:
        return address == 0x73 ? state.upperCmos[state.upperCmosIndex] : state.upperCmosIndex;
    default:
        return ~u64{0};
    }
}

void WritePort(ChipsetState& state, usize range, u64 address, u8 value)
{
    switch (range) {
    case SuperIo:
        if (address == 0x2E) {
            if (value == SuperIoUnlock)
                state.superIoEntered = static_cast<u8>(state.superIoEntered + 1);
            else if (value == SuperIoLock)
                state.superIoEntered = 0;
            else
                state.superIoIndex = value;
        } else if (state.superIoEntered >= 2) {
            const u16 key = state.superIoIndex == SuperIoDeviceRegister
                                ? SuperIoDeviceRegister
                                : static_cast<u16>(state.SuperIoDevice() * 256 + state.superIoIndex);
            state.superIo.Set(key, value);
        }
        return;
    case HardwareMonitor:
        if (address == 0x295)
            state.monitorIndex = value;
        else if (address == 0x296)
            state.monitor.Set(state.monitorIndex == MonitorBankRegister
                                  ? MonitorBankRegister
                                  : static_cast<u16>(state.MonitorBank() * 256 + state.monitorIndex),
                              value);
        return;
    case UpperCmos:
        if (address == 0x72)
            state.upperCmosIndex = value;
        else
            state.upperCmos[state.upperCmosIndex] = value;
        return;
    default:
        return;
    }
}

bool KeepsMemory(usize range)
{
    return range == PciWindow || range == GpioPads || range == ChipsetRegisters || range == ControllerRegisters ||
           range == LegacyRegion;
}

// Where a configuration access of the window goes on the machine itself, for a bus behind the chipset's bridges.
std::optional<u64> MachineConfigAddress(usize range, u64 address)
{
    if (range != PciWindow || ((address - PciWindowBase) >> 20) == 0)
        return std::nullopt;
    return MachinePciWindow + (address - PciWindowBase);
}

// The codec answers the pin sense of each jack by whether something is plugged into it.
void SendAudioVerb(ChipsetState& state)
{
    const u64 base = state.ReadMemory(AudioBarRegister, 4) & ~u64{0xFF};
    const u32 verb = static_cast<u32>(state.ReadMemory(base + AudioCommand, 4));
    const u8 widget = static_cast<u8>(verb >> 20);
    const bool sensed =
        ((verb >> 8) & 0xFFF) == GetPinSense && widget < state.audioJacks.size() && state.audioJacks[widget];
    state.WriteMemory(base + AudioResponse, 4, sensed ? PresenceDetected : 0);
    state.WriteMemory(base + AudioCommandStatus, 4, 0x2);
}

EFI_STATUS EFIAPI Read(const SimulatedChipsetProtocol*, HardwareSpace space, u64 address, u8 width, u64* value)
{
    if (!value || (width != 1 && width != 2 && width != 4 && width != 8))
        return EFI_INVALID_PARAMETER;
    usize range = 0;
    if (!Claim(space, address, width, false, &range))
        return EFI_UNSUPPORTED;
    ChipsetState& state = BoardChipset();
    const u64 mask = ~u64{0} >> (64 - 8 * width);
    if (const auto answer = ReadUpdateRegister(space, address, width, space == HardwareSpace::Msr ? 0 : mask)) {
        *value = *answer;
        return EFI_SUCCESS;
    }
    if (space == HardwareSpace::Msr) {
        *value = state.msrs.Get(static_cast<u32>(address), 0);
    } else if (const auto machine = MachineConfigAddress(range, address)) {
        *value = HardwareInstructions::Read(HardwareSpace::Memory, *machine, width);
    } else if (space == HardwareSpace::Memory && KeepsMemory(range)) {
        *value = state.ReadMemory(address, width);
    } else if (space == HardwareSpace::Port) {
        *value = ReadPort(state, range, address) & mask;
    } else {
        *value = mask;
    }
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Write(const SimulatedChipsetProtocol*, HardwareSpace space, u64 address, u8 width, u64 value)
{
    if (width != 1 && width != 2 && width != 4 && width != 8)
        return EFI_INVALID_PARAMETER;
    usize range = 0;
    if (!Claim(space, address, width, true, &range))
        return EFI_UNSUPPORTED;
    if (WriteUpdateRegister(space, address, width, value))
        return EFI_SUCCESS;
    ChipsetState& state = BoardChipset();
    if (space == HardwareSpace::Msr) {
        state.msrs.Set(static_cast<u32>(address), value);
    } else if (const auto machine = MachineConfigAddress(range, address)) {
        HardwareInstructions::Write(HardwareSpace::Memory, *machine, width, value);
    } else if (space == HardwareSpace::Memory && KeepsMemory(range)) {
        state.WriteMemory(address, width, value);
        const u64 audio = state.ReadMemory(AudioBarRegister, 4) & ~u64{0xFF};
        if (address == audio + AudioCommandStatus && (value & 1) != 0)
            SendAudioVerb(state);
    } else if (space == HardwareSpace::Port && width == 1) {
        WritePort(state, range, address, static_cast<u8>(value));
    }
    return EFI_SUCCESS;
}

// The processor is this machine's own, unless a brand string was given.
EFI_STATUS EFIAPI Cpuid(const SimulatedChipsetProtocol*, u32 leaf, u32, CpuidRegisters* registers)
{
    const ChipsetState& state = BoardChipset();
    if (!state.brandString || leaf < 0x80000002 || leaf > 0x80000004)
        return EFI_UNSUPPORTED;
    std::memcpy(registers, state.brandString->data() + (leaf - 0x80000002) * 16, sizeof(*registers));
    return EFI_SUCCESS;
}

constinit const SimulatedChipsetProtocol Chipset{.Read = Read, .Write = Write, .Cpuid = Cpuid};

}  // namespace

u8 ChipsetState::MonitorBank() const
{
    return static_cast<u8>(monitor.Get(MonitorBankRegister, 0) & 0x7);
}

u8 ChipsetState::SuperIoDevice() const
{
    return superIo.Get(SuperIoDeviceRegister, 0);
}

u64 ChipsetState::ReadMemory(u64 address, u8 width) const
{
    u64 value = 0;
    for (u8 i = 0; i < width; ++i) {
        value |= u64{memory.Get(address + i, 0xFF)} << (8 * i);
    }
    return value;
}

void ChipsetState::WriteMemory(u64 address, u8 width, u64 value)
{
    for (u8 i = 0; i < width; ++i)
        memory.Set(address + i, static_cast<u8>(value >> (8 * i)));
}

SimulatedChipsetRegisters& ChipsetRegisters()
{
    return registers;
}

ChipsetState& BoardChipset()
{
    static ChipsetState state;
    return state;
}

EFI_STATUS InstallSimulatedChipset()
{
    static bool poweredOn = false;
    if (!poweredOn) {
        PowerOn(BoardChipset());
        poweredOn = true;
    }
    // The management engine's status is the platform's, which a reset of the chipset leaves as it is.
    const SimulatedChipsetRegisters earlier = registers;
    registers = {};
    registers.meStatusLow = earlier.meStatusLow;
    registers.meStatusHigh = earlier.meStatusHigh;
    TRY(InstallProtocol(Chipset));
    Hardware::UseSimulatedChipset(&Chipset);
    return StartHardwareMonitor();
}
