#include "board/chipset/SimulatedChipset.h"

#include <array>

#include "board/DebugLog.h"
#include "core/support/Protocols.h"
#include "runtime/Hardware.h"

namespace {

// A range of addresses that belongs to the simulated chipset. Apart from the registers of SimulatedChipsetRegisters,
// every range answers as a bus with nothing on it: reads give all ones (MSRs zero), writes are dropped.
struct ChipsetRange {
    HardwareSpace space;
    u64 first;
    u64 last;
    const char* name;
    u8 width = 0;  // Only accesses of this width belong to the range; 0 for any.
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
    ChipsetRange{HardwareSpace::Memory, 0xFD000000, 0xFDFFFFFF, "GPIO pads"},
    // An MSR that this processor lacks would fault.
    ChipsetRange{HardwareSpace::Msr, 0, 0xFFFFFFFF, "model-specific registers"},
};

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

u64 ReadRegister(HardwareSpace space, u64 address, u8 width, u64 nothing)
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
    return nothing;
}

void WriteRegister(HardwareSpace space, u64 address, u8 width, u64 value)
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
    } else if (space == HardwareSpace::Memory && width == 4) {
        if (address == PowerManagementControl)
            registers.powerManagementControl = static_cast<u32>(value);
        else if (address == ReFlashPad)
            registers.reFlashPad = static_cast<u32>(value);
    }
}

const ChipsetRange* Claim(HardwareSpace space, u64 address, u8 width, bool write)
{
    for (usize i = 0; i < ChipsetRanges.size(); ++i) {
        const ChipsetRange& range = ChipsetRanges[i];
        if (range.space != space || address < range.first || address > range.last ||
            (range.width != 0 && range.width != width))
            continue;
        if (!reported[i]) {
            reported[i] = true;
            BoardLog("chipset: first %a of the %a at %lx, which nothing answers yet", write ? "write" : "read",
                     range.name, address);
        }
        return &range;
    }
    return nullptr;
}

EFI_STATUS EFIAPI Read(const SimulatedChipsetProtocol*, HardwareSpace space, u64 address, u8 width, u64* value)
{
    if (!value || (width != 1 && width != 2 && width != 4 && width != 8))
        return EFI_INVALID_PARAMETER;
    if (!Claim(space, address, width, false))
        return EFI_UNSUPPORTED;
    *value = ReadRegister(space, address, width, space == HardwareSpace::Msr ? 0 : ~u64{0} >> (64 - 8 * width));
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Write(const SimulatedChipsetProtocol*, HardwareSpace space, u64 address, u8 width, u64 value)
{
    if (width != 1 && width != 2 && width != 4 && width != 8)
        return EFI_INVALID_PARAMETER;
    if (!Claim(space, address, width, true))
        return EFI_UNSUPPORTED;
    WriteRegister(space, address, width, value);
    return EFI_SUCCESS;
}

// The processor is this machine's own.
EFI_STATUS EFIAPI Cpuid(const SimulatedChipsetProtocol*, u32, u32, CpuidRegisters*)
{
    return EFI_UNSUPPORTED;
}

constinit const SimulatedChipsetProtocol Chipset{.Read = Read, .Write = Write, .Cpuid = Cpuid};

}  // namespace

SimulatedChipsetRegisters& ChipsetRegisters()
{
    return registers;
}

EFI_STATUS InstallSimulatedChipset()
{
    // The management engine's status is the platform's, which a reset of the chipset leaves as it is.
    const SimulatedChipsetRegisters earlier = registers;
    registers = {};
    registers.meStatusLow = earlier.meStatusLow;
    registers.meStatusHigh = earlier.meStatusHigh;
    TRY(InstallProtocol(Chipset));
    Hardware::UseSimulatedChipset(&Chipset);
    return EFI_SUCCESS;
}
