// The machine's own hardware, below the Hardware interface: the real instructions in the firmware images. The
// hosted build links the hosted machine's devices in their place.
#pragma once

#include "platform/SimulatedChipset.h"

namespace HardwareInstructions {

u64 Read(HardwareSpace space, u64 address, u8 width);
void Write(HardwareSpace space, u64 address, u8 width, u64 value);
CpuidRegisters Cpuid(u32 leaf, u32 subleaf);

}  // namespace HardwareInstructions
