// The row of a REF question: a line that leads to another page. Enter or a click tells the frame to open the page
// and, for a question with a callback, asks the driver first; a driver that refuses keeps the user where they are.
#pragma once

#include "ui/controls/SetupControl.h"

// What selecting a row of a special control does (an exit action, a boot override, a legacy group, a driver's
// repair), as the setup loop installs it; true when that was all that the row does.
using SpecialRowAction = bool (*)(ControlBase& control);
void SetSpecialRowAction(SpecialRowAction action);

class SetupSubmenuControl : public SetupControl {
public:
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    // As wide as the prompt column, and with the row's margins.
    EFI_STATUS SetDimensions(u16 newWidth, u16 newHeight) override;
};
