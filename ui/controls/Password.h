// A PASSWORD question and the window in which a password is typed. The question shows as a prompt row and never
// shows its value; Enter asks for the current password when one is set, then for the new one and its confirmation,
// and hands a confirmed password to the frame, which stores it as the question keeps it, and to the driver. An empty
// new password, confirmed empty, clears the password. Every copy of a typed password is overwritten before its
// memory is given back.
#pragma once

#include <optional>

#include "ui/controls/EditText.h"
#include "ui/controls/SetupControl.h"
#include "ui/dialogs/Window.h"

// A modal window, centred on the screen, with a title and one entry field: masked for passwords, plain for the
// string prompts of other screens.
class PasswordEntryDialog : public WindowBase {
public:
    PasswordEntryDialog() = default;
    ~PasswordEntryDialog() override;

    // The field takes at most `maxLength` characters; the window is as wide as its title and entry need.
    EFI_STATUS Open(StringView titleText, usize maxLength, bool masked, StringView initial = {});
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetFocus(bool on) override { return StoreFocus(on); }

    // Shows the window until the user confirms or cancels. False when cancelled; else `entry` holds what was typed,
    // for the caller to wipe.
    bool Run(String& entry);

    bool Masked() const { return masked_; }
    const String& Entry() const { return edit_.Text(); }
    // What the field shows: one mask character for each character of a masked entry.
    String ShownText() const;
    Rect FieldRect() const;

private:
    void Finish(bool confirmed);

    bool masked_ = false;
    EditText edit_;
    bool caretShown_ = false;
    u8 blinkCountdown_ = 0;
    std::optional<bool> confirmed_;
    u16 fontWidth_ = 0;
    u16 fontHeight_ = 0;
};

class SetupPasswordControl : public SetupControl {
public:
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetDimensions(u16 newWidth, u16 newHeight) override;

private:
    void ChangePassword();
    // Whether the entry is the stored password, compared as the question stores it.
    bool CheckPassword(StringView entered) const;
    bool HasPassword() const;
    // The engine's own passwords do not tell case apart.
    bool IgnoresCase() const;
    u16 MinSize() const;
    u16 MaxSize() const;
};
