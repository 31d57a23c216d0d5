// The arithmetic of the date and time dialog: months and weekdays of the Gregorian calendar, the steps through days,
// months and years that its keys make, and where the clock face's hands point.
#pragma once

#include <array>

#include "uefi/Types.h"

// The years that the clock can be set to.
inline constexpr u16 FirstYear = 1900;
inline constexpr u16 LastYear = 9999;

u8 GetDaysInMonth(u16 year, u8 month);
// The column of the month's first day in a week that starts on Sunday (0).
u8 GetFirstWeekday(u16 year, u8 month);

// Each step keeps the date valid: the day never lies past its month's end, and the year stays within its range (a
// step that would leave it does nothing and says so).
void StepDay(EfiTime& time, i32 days);
bool StepMonth(EfiTime& time, i32 months);
void StepYear(EfiTime& time, i32 years);
// Sets the month or the year, with the day cut to the new month's length.
void SetMonth(EfiTime& time, u8 month);
void SetYear(EfiTime& time, u16 year);

// The sine and cosine of 6 x i degrees, in millionths: the direction of a hand that points at minute i.
struct HandDirection {
    i32 sine;
    i32 cosine;
};
extern const std::array<HandDirection, 60> ClockHandTable;

// The hour hand moves on by one mark every 12 minutes.
constexpr u8 HourHandIndex(u8 hour, u8 minute)
{
    return static_cast<u8>(5 * (hour % 12) + minute / 12);
}

struct HandPoint {
    i32 x;
    i32 y;
};
// The point `length` pixels from (cx, cy) towards mark `index`: x grows with the sine and y falls with the cosine.
HandPoint PointOnHand(i32 cx, i32 cy, u8 index, i32 length);
