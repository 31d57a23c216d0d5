// The one loop of every modal window: it draws the window, shows what changed, asks the action object for the next
// action and offers it to the window, until the window is done. A window opened inside another's loop shares the
// action object of the screen, so the action that opened it is cleared first: map an action before doing anything
// that can open a window.
#pragma once

#include <functional>

#include "ui/ObjectBase.h"

class ActionObject;

struct ModalLoop {
    ObjectBase& window;
    // Asked before each turn; the loop also ends when the window answers an action with EFI_ABORTED.
    std::function<bool()> done;
    // After the window had the action, before it is cleared; true ends the loop.
    std::function<bool(ActionObject& action, EFI_STATUS handled)> afterAction = {};
};

// A dialog as its own modal loop draws it while setup runs: with the setup header's clock kept drawn under it.
class HeaderKeepingWindow : public ObjectBase {
public:
    explicit HeaderKeepingWindow(ObjectBase& dialog) : dialog_(dialog) {}
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override { return dialog_.HandleAction(action); }

private:
    ObjectBase& dialog_;
};

// Uses the screen's action object, or one of its own while no screen has one (EFI_OUT_OF_RESOURCES when that cannot
// be made). The window is drawn at the start and after every action that it took, never in between, so a window
// whose look changes with time answers a timer action with EFI_SUCCESS.
EFI_STATUS RunModalLoop(const ModalLoop& loop);
