// The board's pointer service. It reads the mouse, the tablet or a USB pointer (through USB I/O, as the emulated
// machine's tablet has no pointer protocol of its own), turns the buttons into clicks, double clicks, drags and the
// wheel, and draws the pointer onto the screen every 25 ms from what the driver's screen copy says lies under it.
#pragma once

#include "platform/MousePointer.h"

EFI_STATUS InstallMousePointer();
