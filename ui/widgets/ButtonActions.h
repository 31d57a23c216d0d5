// What an action means to a button: it lights up while the pointer is over it, and is pressed by a click or by the
// wheel turned up over it, or by Enter while it looks lit. The plain and the skinned button read actions alike.
#pragma once

#include "ui/ActionObject.h"
#include "ui/ControlBase.h"

enum class ButtonActionMeaning { Ignored, LightUp, LightOff, Press };

struct ButtonLook {
    bool inside = false;            // The pointer of a pointer action is over the button.
    bool highlighted = false;       // Lit by the pointer.
    bool looksHighlighted = false;  // Lit by the pointer or by the focus.
};

ButtonActionMeaning ReadButtonAction(const ActionObject& action, ButtonLook look);

// What a button does with an action: lights up or goes dark as the pointer comes and goes (`state` gains or loses
// `highlighted`, and the button repaints), or is pressed (`press`, which may destroy the button). EFI_UNSUPPORTED for
// an action that means nothing to it, so that its owner may use it.
template <typename State, typename Press>
EFI_STATUS HandleButtonAction(ControlBase& button, const ActionObject& action, State& state, State highlighted,
                              Press&& press)
{
    const bool lit = (state & highlighted) != State{};
    const ButtonLook look{
        .inside = action.kind == ActionKind::Pointer && button.Contains(action.pointer.x, action.pointer.y),
        .highlighted = lit,
        .looksHighlighted = lit || button.focus,
    };
    switch (ReadButtonAction(action, look)) {
    case ButtonActionMeaning::Press:
        return press();
    case ButtonActionMeaning::LightUp:
        state = state | highlighted;
        button.drawn = false;
        return EFI_SUCCESS;
    case ButtonActionMeaning::LightOff:
        state = state & ~highlighted;
        button.drawn = false;
        return EFI_SUCCESS;
    case ButtonActionMeaning::Ignored:
        break;
    }
    return EFI_UNSUPPORTED;
}
