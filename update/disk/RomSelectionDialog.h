// The list of the images found on the disks, newest first, with "Update" and "Rescan Device" below it, and "Enter
// Setup" too when the update was started by F6 at POST. Tab and the arrow keys move between the list and the buttons.
#pragma once

#include <memory>

#include "ui/dialogs/ListBox.h"
#include "ui/widgets/Button.h"

class RomSelectionDialog final : public ListBoxBase {
public:
    RomSelectionDialog();
    ~RomSelectionDialog() override;

    using ListBoxBase::Initialize;
    // The rows of the image list. EFI_NOT_FOUND without images, EFI_OUT_OF_RESOURCES without the title.
    EFI_STATUS Initialize();
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;

    bool closed = false;

    enum class Focus : u8 { List = 0, Update = 1, EnterSetup = 2, Rescan = 3 };
    Focus CurrentFocus() const { return focus_; }
    ButtonControl* EnterSetupButton() { return enterSetup_.get(); }
    ButtonControl& RescanButton() { return *rescan_; }
    ButtonControl& UpdateButton() { return *update_; }

private:
    EFI_STATUS Layout(i32 listWidth);
    EFI_STATUS HandleKey(ActionObject& action);
    void ApplyFocus();

    bool fromPost_ = false;  // Started by F6 at POST rather than from setup.
    std::unique_ptr<ButtonControl> enterSetup_;
    std::unique_ptr<ButtonControl> rescan_;
    std::unique_ptr<ButtonControl> update_;
    String enterSetupText_;
    String rescanText_;
    String updateText_;
    Focus focus_ = Focus::List;
    i32 buttonHeight_ = 0;
    u8 tickPacing_ = 10;
};
