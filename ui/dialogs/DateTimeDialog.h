// The popup with which the user sets the real-time clock: a calendar (the month's title with its year and month
// fields, arrows to the months before and after, the weekdays and the grid of days) beside a clock (a face with
// three hands and a digital hh:mm:ss line with arrows), and Ok, Cancel and Apply buttons. While the user has not
// touched a part it follows the running clock. It is never shown alone: the clock of the setup pages opens it from
// its button, and the RTC alarm uses it in alarm mode to pick a day of the month (or every day) and a time.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "Flags.h"
#include "core/support/Strings.h"
#include "render/GraphicsContext.h"
#include "ui/dialogs/Window.h"

// The part of the dialog that has the keys, in the order that Tab goes through them.
enum class DateTimeFocus : u8 {
    Days = 0,
    Month = 1,
    Year = 2,
    Hour = 3,
    Minute = 4,
    Second = 5,
    Ok = 6,
    Cancel = 7,
    Apply = 8,
};

enum class CalendarFlags : u32 {
    None = 0,
    Active = 0x01,
    YearSelected = 0x08,
    MonthSelected = 0x10,
    DaysSelected = 0x20,
    OverYear = 0x40,
    OverMonth = 0x80,
    Changed = 0x100,  // By the user: the calendar no longer follows the running date.
    Selection = YearSelected | MonthSelected | DaysSelected,
};
FLAG_ENUM(CalendarFlags);

enum class ClockFlags : u32 {
    None = 0,
    Active = 0x01,
    Edited = 0x08,  // By the user: the clock no longer follows the running time.
    HourSelected = 0x10,
    MinuteSelected = 0x20,
    SecondSelected = 0x40,
    OverHour = 0x80,
    OverMinute = 0x100,
    OverSecond = 0x200,
    Selection = HourSelected | MinuteSelected | SecondSelected,
    Hover = OverHour | OverMinute | OverSecond,
};
FLAG_ENUM(ClockFlags);

// In alarm mode the day grid holds 31 days and "Every day", which is day 0.
inline constexpr u8 EveryDay = 0;
inline constexpr u8 NoDay = 0xFF;

struct CalendarPart {
    CalendarPart();
    ~CalendarPart();

    Rect rect;
    std::unique_ptr<ButtonControl> previousMonth;
    std::unique_ptr<ButtonControl> nextMonth;
    EfiTime now{};
    u8 hoverDay = NoDay;
    u8 daysInMonth = 31;
    u8 firstWeekday = 0;
    u16 cellWidth = 0;
    u16 gridTop = 0;
    u16 titleX = 0;
    std::array<char16_t, 5> digits{};
    u8 digitCount = 0;
    u16 pendingYear = 0;  // A year being typed, shown instead of the year.
    CalendarFlags flags = CalendarFlags::None;
    std::array<String, 7> weekdayNames;
    u16 yearWidth = 0;
    u16 monthWidth = 0;
    u16 separatorWidth = 0;
    u16 spaceWidth = 0;
    u16 dayNumberWidth = 0;
    u16 fontWidth = 0;
    u16 fontHeight = 0;
    Rect everyDayRect;
};

struct ClockPart {
    ClockPart();
    ~ClockPart();

    Rect rect;
    std::unique_ptr<ButtonControl> up;
    std::unique_ptr<ButtonControl> down;
    EfiTime now{};
    std::array<char16_t, 3> digits{};
    u8 digitCount = 0;
    ClockFlags flags = ClockFlags::None;
    CachedImage face;
    bool faceLoaded = false;
    u16 digitalWidth = 0;
    u16 hourWidth = 0;
    u16 minuteWidth = 0;
    u16 secondWidth = 0;
    u16 colonWidth = 0;
    Rect digitalRect;
    Rect hourRect;
    Rect minuteRect;
    Rect secondRect;
    u16 fontWidth = 0;
    u16 fontHeight = 0;
};

class DateTimeDialog : public WindowBase {
public:
    // With the dialog's time on Ok, and with null on Cancel. An error on Ok keeps the dialog open with the edit, and
    // tells the user that the time was not taken.
    using TimeCallback = std::function<EFI_STATUS(DateTimeDialog& dialog, const EfiTime* time)>;

    DateTimeDialog() = default;
    ~DateTimeDialog() override;

    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetFocus(bool on) override { return StoreFocus(on); }

    // Expands the control into the dialog, centred on the screen and following the running clock.
    virtual EFI_STATUS OpenDialog();
    // Back to the control's own rectangle, with the screen under the dialog put back.
    virtual EFI_STATUS CloseDialog();
    // The owner's collapsed look in its own rectangle, drawn under the open dialog so that it shows the live time.
    virtual EFI_STATUS DrawClock(u16 clockX, u16 clockY, u16 clockWidth, u16 clockHeight);

    void SetTimeCallback(TimeCallback callback) { timeCallback_ = std::move(callback); }

    u8 tickCountdown = 0;
    bool expanded = false;
    bool alarmMode = false;
    Rect savedRect;
    EfiTime time{};
    DateTimeFocus focusIndex = DateTimeFocus::Days;
    CalendarPart calendar;
    ClockPart clock;

protected:
    // Tab's way through the parts and buttons.
    void MoveFocus(DateTimeFocus next);
    EFI_STATUS HandleCalendarAction(ActionObject& action);
    EFI_STATUS HandleClockAction(ActionObject& action);
    void ClockStep(i32 step);

private:
    EFI_STATUS SizeCalendar();
    EFI_STATUS DrawCalendar();
    EFI_STATUS DrawCalendarTitle();
    EFI_STATUS DrawDays();
    EFI_STATUS DrawClockFace();
    EFI_STATUS DrawDigitalClock();
    EFI_STATUS DrawButtons();
    EFI_STATUS MakeButton(std::unique_ptr<ButtonControl>& button, std::function<void()> pressed);
    void Press(DateTimeFocus button);
    void ApplyTime();
    // The box that says the clock refused the time; the dialog stays as it was.
    void ReportTimeNotSet();
    bool CalendarKey(ActionObject& action);
    bool ClockKey(ActionObject& action);
    void TakeTypedYear();

    std::unique_ptr<ButtonControl> okButton_;
    std::unique_ptr<ButtonControl> cancelButton_;
    std::unique_ptr<ButtonControl> applyButton_;
    String okText_;
    String cancelText_;
    String applyText_;
    TimeCallback timeCallback_;
};
