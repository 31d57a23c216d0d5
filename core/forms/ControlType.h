// The kinds of control that the records of pages hold: the low 12 bits of a control record's type.
#pragma once

#include "uefi/Types.h"

enum class ControlType : u16 {
    None = 0,  // A marker that shows nothing: LOCKED, MODAL_TAG.
    Reference = 1,
    Label = 2,  // A row of the engine's own, such as the first page's exit actions.
    Text = 3,
    Date = 4,
    Time = 5,
    OneOf = 6,
    Subtitle = 8,
    InconsistentIf = 9,
    Checkbox = 10,
    Numeric = 11,
    Password = 13,
    TabBar = 14,  // The tab bar's own record: no question has this type.
    OrderedList = 15,
    String = 19,
    NoSubmitIf = 22,
    Action = 27,
    ResetButton = 28,
    Rule = 29,
    CheckboxVariant = 31,
};

inline constexpr u16 ControlTypeMask = 0x0FFF;

constexpr ControlType ControlTypeOf(u16 field)
{
    return static_cast<ControlType>(field & ControlTypeMask);
}
