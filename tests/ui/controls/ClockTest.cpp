/*
 * Checks the weekday calculation and the clock control that shows the firmware's time and can set
 * it through a dialog. The fixture sets the runtime clock to a fixed moment and places one control
 * at a known spot. Tests send it ticks, keys and pointer actions, then look at its state or read
 * the time back from the runtime services.
 */
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "tests/ui/widgets/WidgetFixture.h"
#include "ui/FrameObject.h"
#include "ui/controls/Clock.h"
#include "ui/widgets/Button.h"

namespace {

TEST(DayOfWeek, CountsFromSundayAcrossLeapDaysAndCenturies)
{
    // Sunday is 0, so Friday, 1 March 2024, gives 5. The year 2100 is divisible by 100 but not by
    // 400 and has no 29 February: its 28 February is a Sunday, and 1 March is Monday, 1.
    const struct {
        u16 year;
        u8 month, day, weekday;
    } cases[] = {
        {2024, 3, 1, 5}, {2024, 2, 29, 4}, {2000, 1, 1, 6}, {2026, 5, 13, 3}, {1999, 12, 31, 5}, {2100, 3, 1, 1},
    };
    for (const auto& date : cases)
        EXPECT_EQ(GetDayOfWeek({.year = date.year, .month = date.month, .day = date.day}), date.weekday)
            << date.year << "-" << int(date.month) << "-" << int(date.day);
}

class ClockButton : public WidgetFixture {
protected:
    // The strings and the time are set before the control is created, so it never starts from
    // another moment. The checks are EXPECT because the ASSERT macros cannot be used in a
    // constructor.
    ClockButton()
    {
        UseOwnStrings();
        SetClock({.year = 2026, .month = 5, .day = 13, .hour = 9, .minute = 41, .second = 7});
        auto made = TryMake<ClockDisplay>();
        EXPECT_TRUE(made.has_value());
        clock = std::move(*made);
        EXPECT_EQ(clock->Initialize(nullptr), EFI_SUCCESS);
        // The control covers x 693 to 990 and y 733 to 764, so the tests' points (700, 740) and
        // (701, 740) hit it and (100, 100) misses.
        clock->SetPosition(693, 733);
        clock->SetDimensions(298, 32);
    }
    ~ClockButton() override { clock.reset(); }

    static void SetClock(EfiTime time) { ASSERT_EQ(RuntimeServices().SetTime(&time), EFI_SUCCESS); }
    // Reads the time that the firmware holds, not the one that the control shows. The null
    // argument means that the clock's capabilities are not wanted.
    static EfiTime Now()
    {
        EfiTime time{};
        EXPECT_EQ(RuntimeServices().GetTime(&time, nullptr), EFI_SUCCESS);
        return time;
    }

    std::unique_ptr<ClockDisplay> clock;
};

TEST_F(ClockButton, ShowsTheWeekdayDateAndTime)
{
    ASSERT_EQ(clock->Draw(), EFI_SUCCESS);
    EXPECT_EQ(clock->SummaryText(), u"Wed 05/13/2026, 09:41:07");
    ASSERT_NE(clock->SummaryButton(), nullptr);
    EXPECT_EQ(clock->SummaryButton()->x, 693);
}

TEST_F(ClockButton, RefreshesAboutOnceASecond)
{
    int refreshes = 0;
    // Thirty actions of 3 ticks are 90 ticks, yet only 3 refreshes are expected, because the
    // control counts actions. The comparison binds before the +=, so each refresh adds 1.
    for (int action = 0; action < 30; ++action)
        refreshes += clock->HandleAction(Ticks(3)) == EFI_SUCCESS;
    EXPECT_EQ(refreshes, 3) << "one in ten timer actions, whatever their ticks";
}

TEST_F(ClockButton, AReadOnlyClockRefreshesButOpensNothing)
{
    clock->readOnly = true;
    clock->Draw();
    // The focus is given so that the refusal of Enter comes from readOnly and not from a missing
    // focus.
    clock->SetFocus(true);
    EXPECT_EQ(clock->HandleAction(Enter()), EFI_UNSUPPORTED);
    EXPECT_EQ(clock->HandleAction(ClickAt(700, 740)), EFI_UNSUPPORTED);
    EXPECT_FALSE(clock->expanded);
    int refreshes = 0;
    for (int action = 0; action < 10; ++action)
        refreshes += clock->HandleAction(Ticks(1)) == EFI_SUCCESS;
    EXPECT_EQ(refreshes, 1);
}

TEST_F(ClockButton, TheClockOfAPageFrameTitlesItsDialogWithItsPrompt)
{
    FrameObject frame;
    ASSERT_EQ(AddClockToFrame(frame), EFI_SUCCESS);
    ASSERT_EQ(frame.Count(), 1u);
    // AddClockToFrame made this control, separate from the fixture's own clock, so the cast holds.
    auto& pageClock = static_cast<ClockDisplay&>(*frame.Control(0));
    ASSERT_EQ(pageClock.OpenDialog(), EFI_SUCCESS);
    EXPECT_EQ(pageClock.title, u"System date/time setting");
}

TEST_F(ClockButton, TheDialogOpensOnEnterOrAClickAndOkSetsTheClock)
{
    clock->Draw();
    EXPECT_EQ(clock->HandleAction(ClickAt(700, 740)), EFI_SUCCESS);
    EXPECT_TRUE(clock->expanded);
    EXPECT_TRUE(clock->Expanded());
    // A changed hour alone must not reach the firmware: CloseDialog drops it, and the runtime
    // clock still says 9.
    clock->time.hour = 11;
    ASSERT_EQ(clock->CloseDialog(), EFI_SUCCESS);
    EXPECT_EQ(Now().hour, 9) << "closing without Ok changes nothing";

    EXPECT_EQ(clock->HandleAction(Enter()), EFI_UNSUPPORTED) << "not the clock's while it has no focus";
    clock->SetFocus(true);
    EXPECT_EQ(clock->HandleAction(Enter()), EFI_SUCCESS);
    ASSERT_TRUE(clock->expanded);
    // As the user sets the hour: the clock part no longer follows the running time.
    clock->time.hour = 11;
    clock->clock.flags |= ClockFlags::Edited;
    // Enter acts on the part of the dialog that has the focus, so it has to be on Ok for the time
    // to be written.
    clock->focusIndex = DateTimeFocus::Ok;
    clock->Draw();
    EXPECT_EQ(clock->HandleAction(Enter()), EFI_SUCCESS);
    EXPECT_FALSE(clock->expanded);
    EXPECT_EQ(Now().hour, 11);
}

TEST_F(ClockButton, ThePointerLightsTheCollapsedClock)
{
    clock->Draw();
    // Only a change of hover counts as handled: entering and leaving return success, while a move
    // within the control returns EFI_UNSUPPORTED.
    EXPECT_EQ(clock->HandleAction(MovedTo(700, 740)), EFI_SUCCESS);
    EXPECT_TRUE(clock->hover);
    EXPECT_EQ(clock->HandleAction(MovedTo(701, 740)), EFI_UNSUPPORTED);
    // The button takes over the hover state when the clock is drawn, so a draw comes before each
    // look at it.
    clock->Draw();
    EXPECT_TRUE(clock->SummaryButton()->Has(ButtonState::Highlighted));
    EXPECT_EQ(clock->HandleAction(MovedTo(100, 100)), EFI_SUCCESS);
    clock->Draw();
    EXPECT_FALSE(clock->SummaryButton()->Has(ButtonState::Highlighted));
}

}  // namespace
