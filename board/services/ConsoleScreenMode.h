// The console screen-mode service. The driver asks it whether the screen is in text or graphics mode and switches
// between them; the board keeps the mode and logs each switch.
#pragma once

#include "platform/ConsoleScreenMode.h"

EFI_STATUS InstallConsoleScreenMode();
