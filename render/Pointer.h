// The driver's control of the board's pointer service: starting it for the screen, showing and hiding the pointer
// around drawing done outside the compositor, reading it into an action loop's pointer state, and stopping it. While
// it runs the firmware's timer ticks fast, so that the pointer moves smoothly.
#pragma once

#include "PointerState.h"

// The running service, or null: every user falls back on the keyboard without one.
MousePointerProtocol* RunningPointer();

// Finds the service and keeps it inside the virtual screen of at least 1024 x 768. Without the service or the
// screen's display no pointer runs. The caller links it to the screen next.
void StartPointer();
// Hands the service the context's link, through which it draws the pointer into the screen. EFI_UNSUPPORTED when no
// pointer runs.
EFI_STATUS LinkMousePosition(PointerScreenLink& link);
// Around drawing outside the compositor: nothing is drawn over the screen between the two.
void HidePointer();
void ShowPointer();
// The event of the last poll, the position and the wheel; `moved` tells whether the position changed since the
// state was read last. EFI_UNSUPPORTED when no pointer runs.
EFI_STATUS ReadPointerState(PointerState& state);
// The service stops, the timer ticks slowly again and the service is forgotten; harmless when none runs.
void StopPointer();
// At a new load of the image: a service that an earlier load kept belonged to that load's firmware.
void ForgetPointer();
