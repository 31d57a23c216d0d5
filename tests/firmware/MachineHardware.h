// The hosted machine's own hardware, which the Hardware interface reaches when no simulated chipset answers: a debug
// console at port 0x402 that keeps what is written to it, and a bus with nothing else on it (reads give all ones,
// MSRs zero, writes are dropped). CPUID is this processor's.
#pragma once

#include <string>

namespace hosted {

// Everything written to the debug console since the last Clear.
std::string& DebugConsole();

}  // namespace hosted
