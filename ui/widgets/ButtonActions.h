// What an action means to a button: it lights up while the pointer is over it, and is pressed by a click or by the
// wheel turned up over it, or by Enter while it looks lit. The plain and the skinned button read actions alike.
#pragma once

#include "ui/ActionObject.h"

enum class ButtonActionMeaning { Ignored, LightUp, LightOff, Press };

struct ButtonLook {
    bool inside = false;            // The pointer of a pointer action is over the button.
    bool highlighted = false;       // Lit by the pointer.
    bool looksHighlighted = false;  // Lit by the pointer or by the focus.
};

ButtonActionMeaning ReadButtonAction(const ActionObject& action, ButtonLook look);
