// What the screens below the easy mode ask of it: the setup loop, the graphical screen's opening, the control
// frame, the clock and the windows. easymode/ answers.
#pragma once

#include "uefi/Status.h"

class ActionObject;
class ApplicationObject;
class HotkeyObject;

// Setup's main loop runs, the screen is open, and easy mode is on: the page is, or is about to be, shown.
bool IsEasyModeActive();
// The user who entered setup has the user level: the easy-mode switch takes no actions, and F6 does nothing.
bool IsUserAccessLevel();

// When the graphical screen opens: the record, and the run-time strings. EFI_OUT_OF_RESOURCES leaves easy mode off.
EFI_STATUS InitEasyModeState();
// When it closes: the record and the switch button go.
void FreeEasyModeState();
// At a new load of the image: the record of an earlier load's screen is dropped with that load's memory.
void ForgetEasyModeState();

// At each draw of an advanced page's control frame: the "Easy Mode(F6)" button, built once.
EFI_STATUS CreateEasyModeSwitchButton();
// An action that nothing of an advanced page took, offered to that button; EFI_UNSUPPORTED when it is not there.
EFI_STATUS OfferActionToEasyModeSwitch(ActionObject& action);

// F6 and the switch: off in easy mode, on elsewhere for an administrator; the setup screen's F6 row.
void ToggleEasyModeHandler(ApplicationObject& application, HotkeyObject& hotkey);

// Setup's loop at a turn that finds easy mode on: runs the page until easy mode goes off or setup is to end, then
// turns easy mode off and puts the advanced screen's background back.
void RunEasyModePage(ApplicationObject& application);
