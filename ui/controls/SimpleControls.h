// The small rows of a setup page: a label that shows a statement's prompt and can be chosen, a reset button that
// applies a default store to its page, an action that sends its configuration string and calls its driver, and a
// text that shows a statement's two texts side by side.
#pragma once

#include "ui/controls/SetupControl.h"

class SetupLabelControl : public SetupControl {
public:
    EFI_STATUS Draw() override;
    // Enter tells the owner that the row was chosen.
    EFI_STATUS HandleAction(ActionObject& action) override;
};

class SetupResetControl : public SetupControl {
public:
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    // A row as tall as the action and value rows beside it.
    EFI_STATUS SetDimensions(u16 newWidth, u16 newHeight) override;
};

class SetupActionControl : public SetupControl {
public:
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetDimensions(u16 newWidth, u16 newHeight) override;
};

// A question whose SUPPRESS_IF compares with this value is asked by its driver for its state every two seconds
// while its page shows.
inline constexpr u16 PeriodicActionValue = 11;
// Asks the driver of an ACTION question with CHANGING, its prompt's string id as the value.
EFI_STATUS ActionPeriodicCallback(const SetupControlRecord& record);

class SetupTextControl : public SetupControl {
public:
    EFI_STATUS Initialize(const SetupControlRecord* source) override;
    // The texts are read again at every draw, so that a driver's new strings show.
    EFI_STATUS Draw() override;
    // Only the ticks of a refreshing statement.
    EFI_STATUS HandleAction(ActionObject& action) override;
    // Never focused.
    EFI_STATUS SetFocus(bool on) override;
    EFI_STATUS SetDimensions(u16 newWidth, u16 newHeight) override;

    // Replaces the kept copies of the texts that are given.
    void SetTexts(const String* newPrompt, const String* newTextTwo);
    const String& Prompt() const { return prompt_; }
    const String& TextTwo() const { return textTwo_; }

private:
    void LoadTexts();

    String prompt_;
    String textTwo_;
};
