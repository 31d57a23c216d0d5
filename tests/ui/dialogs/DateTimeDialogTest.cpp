#include "core/support/Firmware.h"
#include "tests/ui/dialogs/DialogFixture.h"
#include "ui/controls/Clock.h"
#include "ui/dialogs/DateTimeDialog.h"
#include "ui/dialogs/MessageBox.h"

namespace {

EfiTime At(u16 year, u8 month, u8 day, u8 hour = 10, u8 minute = 30, u8 second = 0)
{
    return {.year = year, .month = month, .day = day, .hour = hour, .minute = minute, .second = second};
}

class DateTime : public DialogFixture {
protected:
    explicit DateTime(u32 mode = 1) : DialogFixture(mode)
    {
        machine_.Clock().SetWallClock(At(2026, 12, 29, 3, 30, 0));
        EXPECT_EQ(dialog_.Initialize(nullptr), EFI_SUCCESS);
        dialog_.SetPosition(600, 730);
        dialog_.SetDimensions(200, 30);
        dialog_.SetTimeCallback([this](DateTimeDialog&, const EfiTime* time) {
            ++answers_;
            answered_ = time ? std::optional(*time) : std::nullopt;
            return EFI_SUCCESS;
        });
    }

    void Open(bool alarm = false)
    {
        dialog_.alarmMode = alarm;
        ASSERT_EQ(dialog_.OpenDialog(), EFI_SUCCESS);
        ASSERT_EQ(dialog_.Draw(), EFI_SUCCESS);
    }

    // A date of the user's: the calendar stops following the clock.
    void Edit(const EfiTime& time)
    {
        dialog_.time.year = time.year;
        dialog_.time.month = time.month;
        dialog_.time.day = time.day;
        dialog_.calendar.flags |= CalendarFlags::Changed;
    }

    EFI_STATUS Type(char16_t character) { return dialog_.HandleAction(Key(ScanCode::Null, character)); }
    EFI_STATUS Tab() { return Type(u'\t'); }

    testing::AssertionResult Shows(u16 year, u8 month, u8 day)
    {
        const EfiTime& t = dialog_.time;
        if (t.year == year && t.month == month && t.day == day)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << t.year << "-" << int(t.month) << "-" << int(t.day);
    }

    // The time's box, drawn, stands inside the clock part and clear of its frame at the foot.
    void ExpectTheTimeInsideItsPart()
    {
        ASSERT_EQ(dialog_.Draw(), EFI_SUCCESS);
        const Rect& box = dialog_.clock.digitalRect;
        const Rect& part = dialog_.clock.rect;
        EXPECT_GE(box.y, part.y);
        EXPECT_LE(box.y + box.height, part.y + part.height - 4);
    }

    DateTimeDialog dialog_;
    int answers_ = 0;
    std::optional<EfiTime> answered_;
};

TEST_F(DateTime, OpensCentredOnTheRunningClockAndClosesBackToTheControl)
{
    Open();
    EXPECT_TRUE(dialog_.expanded);
    EXPECT_TRUE(Shows(2026, 12, 29));
    EXPECT_EQ(dialog_.time.hour, 3);
    EXPECT_EQ(dialog_.x, (1024 - dialog_.width) / 2);
    EXPECT_LE(dialog_.calendar.rect.x + dialog_.calendar.rect.width, dialog_.clock.rect.x + 1);
    EXPECT_LE(dialog_.clock.rect.x + dialog_.clock.rect.width, dialog_.x + dialog_.width);
    ExpectTheTimeInsideItsPart();
    machine_.Clock().SetWallClock(At(2026, 12, 31, 23, 59, 0));
    ASSERT_EQ(dialog_.Draw(), EFI_SUCCESS);
    EXPECT_TRUE(Shows(2026, 12, 31)) << "untouched, it follows the clock";

    EXPECT_EQ(dialog_.HandleAction(Key(ScanCode::Escape)), EFI_SUCCESS);
    EXPECT_FALSE(dialog_.expanded);
    EXPECT_EQ(dialog_.Bounds(), (Rect{600, 730, 200, 30}));
    EXPECT_EQ(answers_, 0) << "Escape answers nothing";
}

TEST_F(DateTime, DaysStepAcrossMonthsAndYearsAndKeepToTheirMonth)
{
    Open();
    Edit(At(2025, 1, 1));
    EXPECT_EQ(dialog_.HandleAction(Key(ScanCode::Left)), EFI_SUCCESS);
    EXPECT_TRUE(Shows(2024, 12, 31));
    EXPECT_EQ(dialog_.HandleAction(Key(ScanCode::Right)), EFI_SUCCESS);
    EXPECT_TRUE(Shows(2025, 1, 1));
    EXPECT_EQ(dialog_.HandleAction(Key(ScanCode::Up)), EFI_SUCCESS);
    EXPECT_TRUE(Shows(2025, 1, 1)) << "up from the first week does nothing";

    Edit(At(2026, 4, 25));
    ASSERT_EQ(dialog_.Draw(), EFI_SUCCESS);
    dialog_.HandleAction(Key(ScanCode::Down));
    EXPECT_TRUE(Shows(2026, 4, 25)) << "there is no 32 April";
    dialog_.HandleAction(Key(ScanCode::Up));
    EXPECT_TRUE(Shows(2026, 4, 18));

    // 31 January moved on a month is the last day of February.
    Edit(At(2024, 1, 31));
    ASSERT_EQ(dialog_.Draw(), EFI_SUCCESS);
    ButtonControl& next = *dialog_.calendar.nextMonth;
    EXPECT_EQ(dialog_.HandleAction(ClickAt(next.x + 2u, next.y + 2u)), EFI_SUCCESS);
    EXPECT_TRUE(Shows(2024, 2, 29));
    Tab();
    EXPECT_EQ(dialog_.focusIndex, DateTimeFocus::Month);
    Edit(At(2025, 3, 31));
    dialog_.HandleAction(Key(ScanCode::Down));
    EXPECT_TRUE(Shows(2025, 2, 28));
}

TEST_F(DateTime, AYearIsTakenWithItsFourthDigitAndOnlyFrom1900)
{
    Open();
    Tab();
    Tab();
    ASSERT_EQ(dialog_.focusIndex, DateTimeFocus::Year);
    const u16 pending[] = {2, 20, 202};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Type(u"2026"[i]), EFI_SUCCESS);
        EXPECT_EQ(dialog_.calendar.pendingYear, pending[i]);
        EXPECT_EQ(dialog_.time.year, 2026) << "not yet";
    }
    dialog_.time.year = 2000;
    Type(u'6');
    EXPECT_EQ(dialog_.time.year, 2026);
    EXPECT_EQ(dialog_.calendar.pendingYear, 0);
    for (char16_t digit : u"1234")
        if (digit)
            Type(digit);
    EXPECT_EQ(dialog_.time.year, 2026) << "1234 is before the clock's years";

    Tab();
    Tab();
    EXPECT_EQ(dialog_.focusIndex, DateTimeFocus::Minute);
    Type(u'4');
    Type(u'5');
    EXPECT_EQ(dialog_.time.minute, 45);
    Type(u'7');
    Type(u'7');
    EXPECT_EQ(dialog_.time.minute, 7) << "77 is no minute; its first digit is";
}

TEST_F(DateTime, InAlarmModeTabSkipsTheMonthTheYearAndApply)
{
    Open(true);
    std::vector<DateTimeFocus> seen;
    for (int i = 0; i < 7; ++i) {
        Tab();
        seen.push_back(dialog_.focusIndex);
    }
    EXPECT_EQ(seen, (std::vector{DateTimeFocus::Hour, DateTimeFocus::Minute, DateTimeFocus::Second, DateTimeFocus::Ok,
                                 DateTimeFocus::Cancel, DateTimeFocus::Days, DateTimeFocus::Hour}));
    while (dialog_.focusIndex != DateTimeFocus::Days)
        Tab();
    dialog_.time.day = 31;
    dialog_.calendar.flags |= CalendarFlags::Changed;
    dialog_.HandleAction(Key(ScanCode::Right));
    EXPECT_EQ(dialog_.time.day, EveryDay);
    dialog_.HandleAction(Key(ScanCode::Left));
    EXPECT_EQ(dialog_.time.day, 31);
    EXPECT_EQ(dialog_.Draw(), EFI_SUCCESS);
}

EFI_STATUS EFIAPI RefuseTime(const EfiTime*)
{
    return EFI_DEVICE_ERROR;
}

TEST_F(DateTime, ApplySetsTheClockAndAClockThatRefusesSaysSoAndKeepsTheEdit)
{
    Open();
    for (int i = 0; i < 3; ++i)
        Tab();
    ASSERT_EQ(dialog_.focusIndex, DateTimeFocus::Hour);
    dialog_.HandleAction(Key(ScanCode::Up));
    EXPECT_EQ(dialog_.time.hour, 4);
    while (dialog_.focusIndex != DateTimeFocus::Apply)
        Tab();
    ASSERT_EQ(dialog_.Draw(), EFI_SUCCESS);

    auto& runtime = RuntimeServices();
    const auto setTime = std::exchange(runtime.SetTime, RefuseTime);
    DialogFixture::Open([&] { EXPECT_EQ(dialog_.HandleAction(Enter()), EFI_SUCCESS); });
    ASSERT_FALSE(Finished());
    ASSERT_NE(RunningMessageBox(), nullptr);
    EXPECT_EQ(RunningMessageBox()->Message(), u"The date and time could not be set.");
    Press({hosted::keys::Enter});
    EXPECT_TRUE(Finished());
    runtime.SetTime = setTime;
    EXPECT_TRUE((dialog_.clock.flags & ClockFlags::Edited) != ClockFlags::None) << "the edit stays";
    EXPECT_EQ(machine_.Clock().WallClock().hour, 3);

    EXPECT_EQ(dialog_.HandleAction(Enter()), EFI_SUCCESS);
    EXPECT_EQ(machine_.Clock().WallClock().hour, 4);
    EXPECT_TRUE((dialog_.clock.flags & ClockFlags::Edited) == ClockFlags::None) << "it follows the clock again";
    EXPECT_TRUE(dialog_.expanded) << "Apply leaves it open";
    EXPECT_EQ(answers_, 0);
}

TEST_F(DateTime, OkOnTheSetupClockThatRefusesTheTimeSaysSoAndKeepsTheDialogOpen)
{
    auto made = TryMake<ClockDisplay>();
    ASSERT_TRUE(made.has_value());
    ClockDisplay& clock = **made;
    ASSERT_EQ(clock.Initialize(nullptr), EFI_SUCCESS);
    clock.SetPosition(693, 733);
    clock.SetDimensions(298, 32);
    ASSERT_EQ(clock.OpenDialog(), EFI_SUCCESS);
    // As the user sets the hour and moves to Ok.
    clock.time.hour = 11;
    clock.clock.flags |= ClockFlags::Edited;
    clock.focusIndex = DateTimeFocus::Ok;
    ASSERT_EQ(clock.Draw(), EFI_SUCCESS);

    auto& runtime = RuntimeServices();
    const auto setTime = std::exchange(runtime.SetTime, RefuseTime);
    DialogFixture::Open([&] { EXPECT_EQ(clock.HandleAction(Enter()), EFI_SUCCESS); });
    ASSERT_FALSE(Finished()) << "the user is told";
    ASSERT_NE(RunningMessageBox(), nullptr);
    EXPECT_EQ(RunningMessageBox()->Message(), u"The date and time could not be set.");
    Press({hosted::keys::Enter});
    EXPECT_TRUE(Finished());
    runtime.SetTime = setTime;
    EXPECT_TRUE(clock.expanded) << "the refused time is not done";
    EXPECT_EQ(clock.time.hour, 11);
    EXPECT_EQ(machine_.Clock().WallClock().hour, 3);

    ASSERT_EQ(clock.Draw(), EFI_SUCCESS);
    EXPECT_EQ(clock.HandleAction(Enter()), EFI_SUCCESS);
    EXPECT_FALSE(clock.expanded);
    EXPECT_EQ(machine_.Clock().WallClock().hour, 11);
}

TEST_F(DateTime, OkAnswersTheTimeCancelAnswersNothingAndBothClose)
{
    Open();
    Edit(At(2030, 6, 15));
    while (dialog_.focusIndex != DateTimeFocus::Ok)
        Tab();
    ASSERT_EQ(dialog_.Draw(), EFI_SUCCESS);
    EXPECT_EQ(dialog_.HandleAction(Enter()), EFI_SUCCESS);
    ASSERT_EQ(answers_, 1);
    ASSERT_TRUE(answered_);
    EXPECT_EQ(answered_->year, 2030);
    EXPECT_FALSE(dialog_.expanded);

    Open();
    while (dialog_.focusIndex != DateTimeFocus::Cancel)
        Tab();
    ASSERT_EQ(dialog_.Draw(), EFI_SUCCESS);
    dialog_.HandleAction(Enter());
    EXPECT_EQ(answers_, 2);
    EXPECT_FALSE(answered_);
    EXPECT_FALSE(dialog_.expanded);
}

TEST_F(DateTime, TheRunningClockIsRedrawnEveryTenthTimerActionUntilEdited)
{
    Open();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(dialog_.HandleAction(Ticks(3)), EFI_UNSUPPORTED);
    EXPECT_EQ(dialog_.HandleAction(Ticks(1)), EFI_SUCCESS);
    Tab();
    Tab();
    Tab();
    dialog_.HandleAction(Key(ScanCode::Up));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(dialog_.HandleAction(Ticks(1)), EFI_UNSUPPORTED);
}

class DateTimeFullHd : public DateTime {
protected:
    DateTimeFullHd() : DateTime(3) {}
};

TEST_F(DateTimeFullHd, TheDialogFitsTheLargerLayout)
{
    Open();
    EXPECT_EQ(dialog_.x, (1920 - dialog_.width) / 2);
    EXPECT_LE(dialog_.x + dialog_.width, 1920);
    EXPECT_GT(dialog_.calendar.rect.height, 0);
    ExpectTheTimeInsideItsPart();
}

}  // namespace
