#include "tests/firmware/MachineHardware.h"

#include "runtime/HardwareInstructions.h"

namespace {

constexpr u64 DebugConsolePort = 0x402;
constexpr u64 ResetControlPort = 0xCF9;
constexpr u64 ResetCpu = 0x04;

constinit void (*resetControl)(u8 value) = nullptr;

u64 AllOnes(u8 width)
{
    return width >= 8 ? ~u64{0} : (u64{1} << (8 * width)) - 1;
}

}  // namespace

namespace hosted {

std::string& DebugConsole()
{
    static std::string text;
    return text;
}

void OnResetControl(void (*reset)(u8 value))
{
    resetControl = reset;
}

}  // namespace hosted

namespace HardwareInstructions {

u64 Read(HardwareSpace space, u64, u8 width)
{
    return space == HardwareSpace::Msr ? 0 : AllOnes(width);
}

void Write(HardwareSpace space, u64 address, u8 width, u64 value)
{
    if (space == HardwareSpace::Port && address == DebugConsolePort && width == 1)
        hosted::DebugConsole() += static_cast<char>(value);
    if (space == HardwareSpace::Port && address == ResetControlPort && width == 1 && (value & ResetCpu) != 0 &&
        resetControl)
        resetControl(static_cast<u8>(value));
}

CpuidRegisters Cpuid(u32 leaf, u32 subleaf)
{
    CpuidRegisters registers{};
    __asm__ volatile("cpuid"
                     : "=a"(registers.eax), "=b"(registers.ebx), "=c"(registers.ecx), "=d"(registers.edx)
                     : "a"(leaf), "c"(subleaf));
    return registers;
}

}  // namespace HardwareInstructions
