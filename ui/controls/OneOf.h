// A ONE_OF or CHECKBOX question: its prompt on the left and the current option's text in a value button on the
// right. '+' and '-' step through the options, Enter or a click opens a list of them; for the entries of the boot
// and driver orders '+' and '-' move the entry instead. The frame writes the chosen value into the cache. A stored
// value that matches no option is repaired when the control is drawn: to the standard default, else to the smallest
// option.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ui/controls/SetupControl.h"

class ButtonControl;
class ListBoxBase;

class SetupOneOfControl : public SetupControl {
public:
    SetupOneOfControl();
    ~SetupOneOfControl() override;

    EFI_STATUS Initialize(const SetupControlRecord* source) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetDimensions(u16 newWidth, u16 newHeight) override;

    struct Option {
        StringId text;
        u64 value;
    };
    const std::vector<Option>& Options() const { return options_; }
    u16 Current() const { return current_; }
    bool PopupOpen() const { return popup_ != nullptr; }
    ListBoxBase* Popup() const { return popup_.get(); }
    // What the value button shows, as last drawn.
    const String& ShownValue() const { return valueText_; }

protected:
    // The options of the question as the forms give them now.
    EFI_STATUS ReadOptions();
    // Hands the current option's value to the owner, then to the driver. False when that took this control off its
    // page.
    bool CommitSelection();
    bool IsOrderQuestion() const;
    // Opens the list of options with the current one selected; the list notes how it ended, and the owner reads
    // that once the list's HandleAction is over.
    EFI_STATUS OpenPopup();
    void ClosePopup();
    // Rows of the list other than the options as the forms give them.
    virtual void FillPopup() {}
    // A timer tick: counts down the question's refresh and reads its value again when it runs out.
    EFI_STATUS HandleRefreshTick(const ActionObject& action);
    // The value column: the text in the value button, cut with "..." to fit, inside the two brackets when given.
    EFI_STATUS DrawValue(String text, StringView brackets, bool grayed);

    HiiHandle optionsPackage_ = nullptr;
    std::vector<Option> options_;
    u16 current_ = 0;
    bool hasCallback_ = false;
    QuestionId callbackQuestion_ = 0;
    std::unique_ptr<ListBoxBase> popup_;
    bool popupClosed_ = false;
    std::optional<u16> chosenRow_;  // What the list reported when it closed.

private:
    void SyncSelection();
    // Writes a repaired value into the cache, at the question's full width.
    bool RepairValue(u64 value);
    void StepOption(bool next);
    void MoveOrderEntry(bool towardsFront);

    std::unique_ptr<ButtonControl> valueButton_;
    String valueText_;  // The button shows it, and does not copy it.
};
