#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "ui/dialogs/Calendar.h"

namespace {

EfiTime Date(u16 year, u8 month, u8 day)
{
    return {.year = year, .month = month, .day = day};
}

testing::AssertionResult IsDate(const EfiTime& time, u16 year, u8 month, u8 day)
{
    if (time.year == year && time.month == month && time.day == day)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << time.year << "-" << int(time.month) << "-" << int(time.day);
}

TEST(Calendar, FebruaryFollowsTheLeapYearRule)
{
    const std::pair<u16, u8> cases[] = {{2000, 29}, {1900, 28}, {2100, 28}, {2024, 29}, {2026, 28}};
    for (const auto& [year, days] : cases)
        EXPECT_EQ(GetDaysInMonth(year, 2), days) << year;
    EXPECT_EQ(GetDaysInMonth(2026, 4), 30);
    EXPECT_EQ(GetDaysInMonth(2026, 12), 31);
}

TEST(Calendar, TheFirstWeekdayIsTheCalendars)
{
    // From a printed calendar: 1 January 2025 was a Wednesday, 1 March 2024 a Friday, 1 February 2026 a Sunday,
    // 1 January 1900 a Monday.
    EXPECT_EQ(GetFirstWeekday(2025, 1), 3);
    EXPECT_EQ(GetFirstWeekday(2024, 3), 5);
    EXPECT_EQ(GetFirstWeekday(2026, 2), 0);
    EXPECT_EQ(GetFirstWeekday(1900, 1), 1);
}

TEST(Calendar, DaysCrossIntoTheNeighbouringMonthsAndYears)
{
    EfiTime time = Date(2025, 1, 1);
    StepDay(time, -1);
    EXPECT_TRUE(IsDate(time, 2024, 12, 31));
    StepDay(time, 1);
    EXPECT_TRUE(IsDate(time, 2025, 1, 1));
    time = Date(2024, 2, 28);
    StepDay(time, 1);
    EXPECT_TRUE(IsDate(time, 2024, 2, 29));
    StepDay(time, 1);
    EXPECT_TRUE(IsDate(time, 2024, 3, 1));
}

TEST(Calendar, ADayIsCutToItsNewMonthAndTheYearKeepsToItsRange)
{
    EfiTime time = Date(2025, 1, 31);
    StepMonth(time, 1);
    EXPECT_TRUE(IsDate(time, 2025, 2, 28));
    time = Date(2024, 2, 29);
    StepYear(time, 1);
    EXPECT_TRUE(IsDate(time, 2025, 2, 28));
    time = Date(2026, 3, 31);
    SetMonth(time, 4);
    EXPECT_TRUE(IsDate(time, 2026, 4, 30));
    SetMonth(time, 13);
    EXPECT_TRUE(IsDate(time, 2026, 4, 30)) << "no thirteenth month";

    time = Date(1900, 1, 1);
    EXPECT_FALSE(StepMonth(time, -1));
    StepDay(time, -1);
    StepYear(time, -1);
    EXPECT_TRUE(IsDate(time, 1900, 1, 1));
    time = Date(9999, 12, 31);
    StepDay(time, 1);
    StepYear(time, 1);
    EXPECT_TRUE(IsDate(time, 9999, 12, 31));
    time = Date(2026, 5, 10);
    SetYear(time, 1800);
    EXPECT_EQ(time.year, FirstYear);
}

TEST(Calendar, HandsPointAtTheirMarks)
{
    EXPECT_EQ(HourHandIndex(3, 30), 17);
    EXPECT_EQ(HourHandIndex(12, 59), 4);
    EXPECT_EQ(HourHandIndex(23, 0), 55);

    // Each direction is the sine and cosine in millionths, a millionth off at most.
    for (usize i = 0; i < ClockHandTable.size(); ++i) {
        const double angle = 6.0 * double(i) * std::numbers::pi / 180.0;
        EXPECT_NEAR(ClockHandTable[i].sine, 1e6 * std::sin(angle), 1.0001) << i;
        EXPECT_NEAR(ClockHandTable[i].cosine, 1e6 * std::cos(angle), 1.0001) << i;
    }
    const HandPoint noon = PointOnHand(100, 100, 0, 40);
    EXPECT_EQ(noon.x, 100);
    EXPECT_EQ(noon.y, 60);
    const HandPoint quarter = PointOnHand(100, 100, 15, 40);
    EXPECT_EQ(quarter.x, 140);
    EXPECT_EQ(quarter.y, 100);
    // Truncated towards the centre: 40 x 0.499999 is 19.99996.
    EXPECT_EQ(PointOnHand(100, 100, 5, 40).x, 119);
}

}  // namespace
