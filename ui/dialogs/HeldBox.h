// A message box that outlives the call that opened it, as the progress box, a notice or the image search's box do
// while their owners work, with the screen under it when no graphical screen is open. No loop offers such a box the
// pointer, so it comes without a close button, which would be dead.
#pragma once

#include <memory>

#include "core/support/Scoped.h"
#include "ui/dialogs/MessageBox.h"

class BoxScreen;

class HeldBox : Pinned {
public:
    HeldBox();
    ~HeldBox();

    // Replaces the box held by one of the type; when that fails, none is held.
    EFI_STATUS Open(StringView title, StringView message, MessageBoxType type);
    // Draws the box and sends it to the display.
    EFI_STATUS Draw();
    void Close();

    // Null while none is held.
    MessageBoxWindow* Box() const { return box_.get(); }

private:
    EFI_STATUS Make(StringView title, StringView message, MessageBoxType type);

    std::unique_ptr<BoxScreen> screen_;
    std::unique_ptr<MessageBoxWindow> box_;
};
