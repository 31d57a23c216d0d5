#include "board/DebugLog.h"

#include "runtime/Hardware.h"

namespace {

constexpr u16 DebugConsolePort = 0x402;

void Write(std::string_view text)
{
    for (const char c : text)
        Hardware::OutPort<u8>(DebugConsolePort, static_cast<u8>(c));
}

}  // namespace

void WriteBoardLogLine(std::string_view line)
{
    Write("board: ");
    Write(line);
    Write("\n");
}
