// The window of the graphical boot menu: the boot-menu entries in a list, a legacy group by its devices, with
// "Enter Setup" and "Boot Default" below it ("Reboot" when there is nothing to boot), and the clock, which shows the
// time and takes no keys. TAB moves the focus from the list to the two buttons and back.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ui/controls/Clock.h"
#include "ui/dialogs/ListBox.h"
#include "ui/widgets/Button.h"

class BootMenuPopup final : public ListBoxBase {
public:
    BootMenuPopup();
    ~BootMenuPopup() override;

    using ListBoxBase::Initialize;
    // The rows of the boot menu's named entries. EFI_OUT_OF_RESOURCES when its texts cannot be had.
    EFI_STATUS Initialize();
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;

    bool Empty() const { return rowIndex_.empty(); }
    // The boot-menu index of a row.
    u16 IndexOfRow(u16 row) const { return rowIndex_.at(row); }

    // Set once the window is to close; the owner's loop ends on it.
    bool closed = false;

    ButtonControl& EnterSetupButton() { return *enterSetup_; }
    ButtonControl& SecondButton() { return *second_; }

private:
    EFI_STATUS Layout(i32 widest);
    Result<i32> InitializeButtons(i32 width);
    void MoveFocus();

    std::vector<u16> rowIndex_;
    std::unique_ptr<ButtonControl> enterSetup_;
    std::unique_ptr<ButtonControl> second_;
    std::unique_ptr<ClockDisplay> clock_;
    // The buttons show these; they keep only pointers.
    String enterSetupText_;
    String secondText_;
    String message_;
    u8 focusCycle_ = 0;  // 0 the list, 1 the first button, 2 the second.
    i32 buttonHeight_ = 0;
};

// The graphical boot menu: shows the window over the screen until the user chooses, and leaves the choice in the
// boot menu's selection, or the request for setup. Always EFI_SUCCESS; without a screen the menu is not shown.
EFI_STATUS ShowBootMenuPopup();
