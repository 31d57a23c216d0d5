// The wake-up alarm of the real-time clock, which the platform's forms describe as five questions: whether it is on,
// and its day, hour, minute and second. The page shows them as one line: the enabling question's option control
// with, while the alarm is on, the day and time beside it. Choosing to enable it opens the date and time dialog in
// alarm mode, where the user picks a day of the month (or every day) and the time; Ok stores all five values.
#pragma once

#include <memory>
#include <optional>

#include "ui/dialogs/DateTimeDialog.h"

class FrameObject;

class RtcAlarmItem : public DateTimeDialog {
public:
    RtcAlarmItem();
    ~RtcAlarmItem() override;

    // The dialog in alarm mode, titled with the enabling question's prompt, and the control of that question's type.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetFocus(bool on) override;
    EFI_STATUS SetPosition(u16 x, u16 y) override;
    EFI_STATUS SetDimensions(u16 width, u16 height) override;
    EFI_STATUS SetAttributes(u8, u8) override { return EFI_UNSUPPORTED; }
    EFI_STATUS OpenDialog() override;
    EFI_STATUS CloseDialog() override;

    enum class Detail : u8 { Day = 0, Hour = 1, Minute = 2, Second = 3 };
    void AttachDetail(Detail detail, const SetupControlRecord& record);
    // The values as the questions hold them now; a question that is missing or cannot be read keeps the last one.
    void ReadValues();
    // "Every day", or the day of the month as an ordinal, and the time: what the line shows beside the option.
    String SummaryText() const;

    ControlBase* EnableControl() { return enableControl_.get(); }
    bool popupOpen = false;  // The enabling control's list was open at the last action.
    u8 enable = 0;
    u8 day = 0;  // 0 is every day.
    u8 hour = 0;
    u8 minute = 0;
    u8 second = 0;
    u16 fontWidth = 0;
    u16 fontHeight = 0;

private:
    void EnableChanged(const ControlEvent& event);
    void DialogResult(const EfiTime* time);

    std::unique_ptr<ControlBase> enableControl_;
    std::array<std::optional<SetupControlRecord>, 4> details_;
};

enum class AlarmRecord : u8 {
    Other,     // None of the alarm's questions: the frame adds its control as usual.
    Added,     // The enabling question: the alarm's line was added to the frame.
    Absorbed,  // A detail of the alarm that the frame's alarm line took over.
};

// Offered each record of a page while its frame is filled. EFI_OUT_OF_RESOURCES when the line cannot be made.
Result<AlarmRecord> AddRtcAlarmControl(FrameObject& frame, const SetupControlRecord& record);

// The question's value, its first byte; nothing when it cannot be read.
std::optional<u8> ReadRecordValue(const SetupControlRecord& record);
// Writes the value into the question's place in the cache, at the question's width.
EFI_STATUS WriteRecordValue(const SetupControlRecord& record, u64 value);
