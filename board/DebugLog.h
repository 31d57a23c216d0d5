// The board's log, on the machine's debug console (I/O port 0x402), where tests and firmware engineers read what
// the boot phase did. Each call writes one line that starts with "board: ".
#pragma once

#include "core/support/Format.h"

void WriteBoardLogLine(std::string_view line);

template <typename... Args>
void BoardLog(std::string_view format, const Args&... arguments)
{
    WriteBoardLogLine(FormatAsciiString(format, arguments...));
}
