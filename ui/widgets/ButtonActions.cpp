/*
 * Classifies an action for a button from the look passed in and changes nothing itself;
 * HandleButtonAction gathers the look, calls this and carries out the result.
 */
#include "ui/widgets/ButtonActions.h"

ButtonActionMeaning ReadButtonAction(const ActionObject& action, ButtonLook look)
{
    switch (action.kind) {
    case ActionKind::Pointer:
        // Outside, even a click can only darken a lit button; it never presses one.
        if (!look.inside)
            return look.highlighted ? ButtonActionMeaning::LightOff : ButtonActionMeaning::Ignored;
        switch (action.Code()) {
        case ActionCode::Click:
        case ActionCode::WheelUp:
            return ButtonActionMeaning::Press;
        case ActionCode::PointerMoved:
            // Already lit needs no second repaint.
            return look.highlighted ? ButtonActionMeaning::Ignored : ButtonActionMeaning::LightUp;
        default:
            return ButtonActionMeaning::Ignored;
        }
    case ActionKind::Key:
        return action.Code() == ActionCode::Enter && look.looksHighlighted ? ButtonActionMeaning::Press
                                                                           : ButtonActionMeaning::Ignored;
    default:
        return ButtonActionMeaning::Ignored;
    }
}
