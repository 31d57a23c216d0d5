// The clock at the bottom of every advanced setup page: the weekday, date and time on an image button, refreshed
// about once a second, which opens the date and time dialog on a click or Enter. The boot menu and the easy-mode
// clock tile show the same clock, the boot menu without editing.
#pragma once

#include <memory>

#include "ui/dialogs/DateTimeDialog.h"

class ButtonControl;
class FrameObject;

// 0 Sunday ... 6 Saturday.
u8 GetDayOfWeek(const EfiTime& time);

class ClockDisplay : public DateTimeDialog {
public:
    ClockDisplay();
    ~ClockDisplay() override;

    // The dialog, with the record's prompt as its title. EFI_OUT_OF_RESOURCES when the prompt is missing.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetFocus(bool on) override { return StoreFocus(on); }
    EFI_STATUS SetAttributes(u8, u8) override { return EFI_UNSUPPORTED; }
    EFI_STATUS OpenDialog() override;
    EFI_STATUS CloseDialog() override;
    // The button with the date and time, in the rectangle given.
    EFI_STATUS DrawClock(u16 clockX, u16 clockY, u16 clockWidth, u16 clockHeight) override;

    // Only the refresh is taken: the owner shows the clock without editing.
    bool readOnly = false;
    bool hover = false;  // The pointer is over the collapsed clock.
    u16 fontWidth = 0;
    u16 fontHeight = 0;

    ButtonControl* SummaryButton() { return summaryButton_.get(); }
    const String& SummaryText() const { return summaryText_; }

private:
    std::unique_ptr<ButtonControl> summaryButton_;
    String summaryText_;  // The button keeps a pointer to it.
};

// The clock frame's set-up: one clock in the frame's rectangle.
EFI_STATUS AddClockToFrame(FrameObject& frame);
// Draws the clock frame's clock focused exactly while Tab has put the keyboard on it. EFI_UNSUPPORTED for any other
// frame, and while easy mode shows its own clock.
EFI_STATUS RefreshHeaderFocus(FrameObject& frame);
