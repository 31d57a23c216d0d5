// What a key or a pointer event means to a screen object, as the mapping hooks decide it.
#pragma once

#include "uefi/Types.h"

enum class ActionCode : u32 {
    None = 0,
    Left = 1,
    Right = 2,
    Up = 3,
    Down = 4,
    PageUp = 5,
    PageDown = 6,
    Tab = 7,
    BackTab = 8,
    Enter = 9,
    Increase = 10,
    Decrease = 11,
    Backspace = 12,
    Escape = 13,
    Letter = 14,
    Digit = 15,
    ScrollHelpUp = 16,
    ScrollHelpDown = 17,
    Home = 18,
    End = 19,
    Click = 20,
    ButtonHeld = 21,
    ButtonReleased = 22,
    Delete = 25,
    PointerMoved = 26,
    WheelUp = 27,
    WheelDown = 28,
};
