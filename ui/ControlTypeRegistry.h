// Which class shows a control record of each type, and which of the frame's callbacks hears its events.
#pragma once

#include <memory>
#include <span>

#include "Result.h"
#include "core/forms/ControlType.h"
#include "core/support/Pool.h"
#include "ui/ControlBase.h"

class FrameObject;

using ControlFactory = Result<std::unique_ptr<ControlBase>> (*)();
using ControlEventCallback = void (*)(FrameObject& frame, ControlBase& control, const ControlEvent& event);

struct ControlTypeRow {
    ControlType type;
    ControlFactory create;
    ControlEventCallback callback;  // Null: the frame hears nothing of the control.
};

// The factory of a row.
template <typename Control>
Result<std::unique_ptr<ControlBase>> CreateControl()
{
    std::unique_ptr<ControlBase> control = TRY(TryMake<Control>());
    return control;
}

std::span<const ControlTypeRow> ControlTypeRegistry();
// The first row of the type, or null.
const ControlTypeRow* FindControlType(ControlType type);
