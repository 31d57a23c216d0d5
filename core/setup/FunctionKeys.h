// The function keys of the setup screen: the application makes a hotkey of each row, and a key reaches them only
// when the page did not take it. A board maker's hook member may switch a row off by giving it a scan code that no
// key has.
#pragma once

#include <span>

#include "ui/HotkeyObject.h"

// A scan code that no key has.
inline constexpr ScanCode NoFunctionKey = static_cast<ScanCode>(0xFF);

// The rows in their order: the first that matches a key handles it.
std::span<HotkeyRow> FunctionKeyTable();
// Switches off the row of that key, so that the key reaches the unhandled-key hook point instead.
void DisableFunctionKey(ScanCode key);
// What F5 does: the favourites, which lie below the engine, say so when the driver starts.
void SetFavouriteKeyAction(void (*action)());

void HandleSaveAndExitKey(ApplicationObject& application, HotkeyObject& hotkey);
void HandleDiscardKey(ApplicationObject& application, HotkeyObject& hotkey);
void HandleLoadDefaultsKey(ApplicationObject& application, HotkeyObject& hotkey);
void HandleHelpKey(ApplicationObject& application, HotkeyObject& hotkey);
void HandleEscapeKey(ApplicationObject& application, HotkeyObject& hotkey);
void SignalF12Event(ApplicationObject& application, HotkeyObject& hotkey);

// Signalled when F12 reaches the setup screen's own function keys, for the board maker's drivers.
inline constexpr Guid F12PressedEvent = "71030B81-0F72-4B48-B5E8-BCCD5178609E"_guid;
