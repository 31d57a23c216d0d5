/*
 * Performs port, memory and model-specific register accesses and CPUID with the processor's own
 * instructions. Read and Write choose the instruction from the space and the width, and each call
 * makes a single access and keeps no state. Addresses are used as given, so the caller must know
 * that something answers there.
 */
#include "runtime/HardwareInstructions.h"

namespace HardwareInstructions {

// The result is zero-extended to 64 bits. A width without a case of its own gets the widest
// access, 4 bytes at a port and 8 in memory; an Msr ignores the width.
u64 Read(HardwareSpace space, u64 address, u8 width)
{
    switch (space) {
    case HardwareSpace::Port: {
        const auto port = static_cast<u16>(address);
        if (width == 1) {
            u8 value;
            __asm__ volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
            return value;
        }
        if (width == 2) {
            u16 value;
            __asm__ volatile("inw %1, %0" : "=a"(value) : "Nd"(port));
            return value;
        }
        u32 value;
        __asm__ volatile("inl %1, %0" : "=a"(value) : "Nd"(port));
        return value;
    }
    // Volatile keeps the compiler from dropping, merging or repeating an access, since reading a
    // device register can have effects of its own.
    case HardwareSpace::Memory:
        switch (width) {
        case 1:
            return *reinterpret_cast<const volatile u8*>(address);
        case 2:
            return *reinterpret_cast<const volatile u16*>(address);
        case 4:
            return *reinterpret_cast<const volatile u32*>(address);
        default:
            return *reinterpret_cast<const volatile u64*>(address);
        }
    case HardwareSpace::Msr: {
        u32 low, high;
        __asm__ volatile("rdmsr" : "=a"(low), "=d"(high) : "c"(static_cast<u32>(address)));
        // rdmsr splits its result over edx and eax. The high half is widened before the shift:
        // high 1 and low 2 give 0x100000002.
        return (u64{high} << 32) | low;
    }
    }
    // Reached only with a space that has no case above.
    return ~u64{0};
}

// Only the low bytes that the width covers are written: 0x1234 with width 1 stores 0x34.
void Write(HardwareSpace space, u64 address, u8 width, u64 value)
{
    switch (space) {
    case HardwareSpace::Port: {
        const auto port = static_cast<u16>(address);
        if (width == 1)
            __asm__ volatile("outb %0, %1" : : "a"(static_cast<u8>(value)), "Nd"(port));
        else if (width == 2)
            __asm__ volatile("outw %0, %1" : : "a"(static_cast<u16>(value)), "Nd"(port));
        else
            __asm__ volatile("outl %0, %1" : : "a"(static_cast<u32>(value)), "Nd"(port));
        return;
    }
    case HardwareSpace::Memory:
        switch (width) {
        case 1:
            *reinterpret_cast<volatile u8*>(address) = static_cast<u8>(value);
            return;
        case 2:
            *reinterpret_cast<volatile u16*>(address) = static_cast<u16>(value);
            return;
        case 4:
            *reinterpret_cast<volatile u32*>(address) = static_cast<u32>(value);
            return;
        default:
            *reinterpret_cast<volatile u64*>(address) = value;
            return;
        }
    case HardwareSpace::Msr:
        __asm__ volatile("wrmsr"
                         :
                         : "c"(static_cast<u32>(address)), "a"(static_cast<u32>(value)),
                           "d"(static_cast<u32>(value >> 32)));
        return;
    }
}

// ecx is loaded for every leaf, so one that has subleaves never answers for a leftover register
// value.
CpuidRegisters Cpuid(u32 leaf, u32 subleaf)
{
    CpuidRegisters registers{};
    __asm__ volatile("cpuid"
                     : "=a"(registers.eax), "=b"(registers.ebx), "=c"(registers.ecx), "=d"(registers.edx)
                     : "a"(leaf), "c"(subleaf));
    return registers;
}

}  // namespace HardwareInstructions
