// The consoles arrive after the driver has loaded: it watches for the graphics output, the console's screen-mode
// service, the text input and output and the pointer, sets up the POST screen once the screen's three are there, and
// starts polling the POST hotkeys once there is a keyboard as well.
#pragma once

#include "uefi/Status.h"

// From the driver entry: each service is watched, and one that is there already is taken at once. The status is that
// of the last registration, the graphics output's second one.
EFI_STATUS RegisterConsoleNotifications();
// A driver whose start fails watches nothing.
void StopConsoleNotifications();
// What an earlier load of the driver into the same memory watched belonged to that load's firmware.
void ForgetConsoleArrivals();

// The POST screen is set up once, when the screen's services have arrived or when POST ends without them.
bool PostScreenIsSetUp();
void SetUpPostScreen();

// The Key#### hotkeys, the consoles-ready hook point, then the half-second poll of the POST hotkeys.
void StartPostHotkeys();
// The same, unless it has run.
void StartPostHotkeysOnce();
void StartPostHotkeyPoll();
// Empties the POST timer's slot: nothing when it is empty.
void StopPostTimer();
