// Which of setup's two presentations shows: the advanced mode (the engine's pages with the tab bar) or the easy page.
// The record lives while the graphical setup screen is open; the setup loop tests it at every turn and hands the
// screen to the easy page while it is on. Its first value comes from "TorvexEasySetup" and from the access level of
// the user who entered setup: a user-level login never gets easy mode.
#pragma once

#include <memory>

#include "core/support/Strings.h"
#include "render/EasyModeLink.h"
#include "ui/widgets/Button.h"

struct EasyModeState {
    bool on = false;
    // "Easy Mode(F6)" on the advanced screens; built at the first draw of a control frame.
    std::unique_ptr<ButtonControl> switchButton;
    String switchText;   // The button's label, which it does not copy.
    u8 accessLevel = 1;  // "SystemAccess" as it was when the screen opened: 1 user, 0 administrator.
};

// Null while the graphical screen is closed.
EasyModeState* EasyMode();

// Off in easy mode, on elsewhere for an administrator; F6, the switch button and the advanced-mode tile (which call
// ToggleEasyModeHandler, declared with the screens' side).
void ToggleEasyMode();
