// The simulated chipset: a board whose own chipset differs from the one that the code was written for installs it,
// and every direct hardware access of the driver goes to it instead of to the hardware.
#pragma once

#include "uefi/Status.h"

enum class HardwareSpace : u32 { Port, Memory, Msr };

struct CpuidRegisters {
    u32 eax;
    u32 ebx;
    u32 ecx;
    u32 edx;
};
static_assert(sizeof(CpuidRegisters) == 16);

struct SimulatedChipsetProtocol {
    static constexpr Guid Id = "7B0E54A4-33B2-4C0A-9D1E-5A0B3F6C2E71"_guid;

    // `width` is 1, 2, 4 or 8 bytes. EFI_UNSUPPORTED leaves the access to the hardware: nothing of the chipset is at
    // that address.
    EFI_STATUS(EFIAPI* Read)(const SimulatedChipsetProtocol* self, HardwareSpace space, u64 address, u8 width,
                             u64* value);
    EFI_STATUS(EFIAPI* Write)(const SimulatedChipsetProtocol* self, HardwareSpace space, u64 address, u8 width,
                              u64 value);
    EFI_STATUS(EFIAPI* Cpuid)(const SimulatedChipsetProtocol* self, u32 leaf, u32 subleaf, CpuidRegisters* registers);
};
static_assert(sizeof(SimulatedChipsetProtocol) == 24);
