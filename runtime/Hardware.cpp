#include "runtime/Hardware.h"

#include "runtime/HardwareInstructions.h"

namespace Hardware {
namespace {

constinit const SimulatedChipsetProtocol* simulated = nullptr;

}  // namespace

void UseSimulatedChipset(const SimulatedChipsetProtocol* chipset)
{
    simulated = chipset;
}

u64 Read(HardwareSpace space, u64 address, u8 width)
{
    u64 value = 0;
    if (simulated && simulated->Read(simulated, space, address, width, &value) != EFI_UNSUPPORTED)
        return value;
    return HardwareInstructions::Read(space, address, width);
}

void Write(HardwareSpace space, u64 address, u8 width, u64 value)
{
    if (simulated && simulated->Write(simulated, space, address, width, value) != EFI_UNSUPPORTED)
        return;
    HardwareInstructions::Write(space, address, width, value);
}

CpuidRegisters Cpuid(u32 leaf, u32 subleaf)
{
    CpuidRegisters registers{};
    if (simulated && simulated->Cpuid(simulated, leaf, subleaf, &registers) != EFI_UNSUPPORTED)
        return registers;
    return HardwareInstructions::Cpuid(leaf, subleaf);
}

}  // namespace Hardware
