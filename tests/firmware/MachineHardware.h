// The hosted machine's own hardware, which the Hardware interface reaches when no simulated chipset answers: a debug
// console at port 0x402 that keeps what is written to it, the reset control register at 0xCF9, and a bus with nothing
// else on it (reads give all ones, MSRs zero, writes are dropped). CPUID is this processor's.
#pragma once

#include <string>

#include "uefi/Types.h"

namespace hosted {

// Everything written to the debug console since the last Clear.
std::string& DebugConsole();
// What a write that resets the processor through the reset control register at port 0xCF9 does.
void OnResetControl(void (*reset)(u8 value));

}  // namespace hosted
