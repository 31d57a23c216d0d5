// The one way to the hardware: I/O ports, memory-mapped registers, model-specific registers and CPUID. These are
// the real instructions, unless the board has installed a simulated chipset, which then answers for the addresses
// that belong to it.
#pragma once

#include <concepts>

#include "platform/SimulatedChipset.h"

namespace Hardware {

// Null goes back to the real hardware for everything.
void UseSimulatedChipset(const SimulatedChipsetProtocol* chipset);

template <typename T>
concept Register = std::same_as<T, u8> || std::same_as<T, u16> || std::same_as<T, u32> || std::same_as<T, u64>;

u64 Read(HardwareSpace space, u64 address, u8 width);
void Write(HardwareSpace space, u64 address, u8 width, u64 value);

template <Register T>
    requires(sizeof(T) <= 4)
T InPort(u16 port)
{
    return static_cast<T>(Read(HardwareSpace::Port, port, sizeof(T)));
}

template <Register T>
    requires(sizeof(T) <= 4)
void OutPort(u16 port, T value)
{
    Write(HardwareSpace::Port, port, sizeof(T), value);
}

template <Register T>
T ReadMemory(u64 address)
{
    return static_cast<T>(Read(HardwareSpace::Memory, address, sizeof(T)));
}

template <Register T>
void WriteMemory(u64 address, T value)
{
    Write(HardwareSpace::Memory, address, sizeof(T), value);
}

inline u64 ReadMsr(u32 index)
{
    return Read(HardwareSpace::Msr, index, sizeof(u64));
}

inline void WriteMsr(u32 index, u64 value)
{
    Write(HardwareSpace::Msr, index, sizeof(u64), value);
}

CpuidRegisters Cpuid(u32 leaf, u32 subleaf = 0);

}  // namespace Hardware
