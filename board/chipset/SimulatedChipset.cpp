#include "board/chipset/SimulatedChipset.h"

#include <array>

#include "board/DebugLog.h"
#include "core/support/Protocols.h"
#include "runtime/Hardware.h"

namespace {

// A range of addresses that belongs to the simulated chipset. No device of the chipset is simulated yet, so every
// range answers as a bus with nothing on it: reads give all ones (MSRs zero), writes are dropped.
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
    *value = space == HardwareSpace::Msr ? 0 : ~u64{0} >> (64 - 8 * width);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Write(const SimulatedChipsetProtocol*, HardwareSpace space, u64 address, u8 width, u64)
{
    if (width != 1 && width != 2 && width != 4 && width != 8)
        return EFI_INVALID_PARAMETER;
    return Claim(space, address, width, true) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

// The processor is this machine's own.
EFI_STATUS EFIAPI Cpuid(const SimulatedChipsetProtocol*, u32, u32, CpuidRegisters*)
{
    return EFI_UNSUPPORTED;
}

constinit const SimulatedChipsetProtocol Chipset{.Read = Read, .Write = Write, .Cpuid = Cpuid};

}  // namespace

EFI_STATUS InstallSimulatedChipset()
{
    TRY(InstallProtocol(Chipset));
    Hardware::UseSimulatedChipset(&Chipset);
    return EFI_SUCCESS;
}
