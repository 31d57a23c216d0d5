#include "ui/dialogs/Calendar.h"

#include <algorithm>

namespace {

bool IsLeapYear(u16 year)
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

void KeepDayInMonth(EfiTime& time)
{
    time.day = std::clamp<u8>(time.day, 1, GetDaysInMonth(time.year, time.month));
}

}  // namespace

u8 GetDaysInMonth(u16 year, u8 month)
{
    switch (month) {
    case 2:
        return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

u8 GetFirstWeekday(u16 year, u8 month)
{
    // Sakamoto's method for the first of the month; the table's offsets count from March.
    static constexpr std::array<u32, 12> offsets{0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    const u32 y = month < 3 ? year - 1u : year;
    return static_cast<u8>((y + y / 4 - y / 100 + y / 400 + offsets[std::clamp<u8>(month, 1, 12) - 1] + 1) % 7);
}

void StepDay(EfiTime& time, i32 days)
{
    EfiTime next = time;
    i32 day = std::clamp<i32>(next.day, 1, GetDaysInMonth(next.year, next.month)) + days;
    while (day < 1) {
        if (!StepMonth(next, -1))
            return;
        day += GetDaysInMonth(next.year, next.month);
    }
    while (day > GetDaysInMonth(next.year, next.month)) {
        day -= GetDaysInMonth(next.year, next.month);
        if (!StepMonth(next, 1))
            return;
    }
    next.day = static_cast<u8>(day);
    time = next;
}

bool StepMonth(EfiTime& time, i32 months)
{
    const i32 index = time.year * 12 + (std::clamp<u8>(time.month, 1, 12) - 1) + months;
    if (index < FirstYear * 12 || index > LastYear * 12 + 11)
        return false;
    time.year = static_cast<u16>(index / 12);
    time.month = static_cast<u8>(index % 12 + 1);
    KeepDayInMonth(time);
    return true;
}

void StepYear(EfiTime& time, i32 years)
{
    const i32 year = time.year + years;
    if (year >= FirstYear && year <= LastYear)
        SetYear(time, static_cast<u16>(year));
}

void SetMonth(EfiTime& time, u8 month)
{
    if (month < 1 || month > 12)
        return;
    time.month = month;
    KeepDayInMonth(time);
}

void SetYear(EfiTime& time, u16 year)
{
    time.year = std::clamp(year, FirstYear, LastYear);
    KeepDayInMonth(time);
}

// Truncated toward zero, except where the stored values of the firmware's own table differ by one; those move a
// hand's end by a pixel at most, and the clock face is drawn from them.
constinit const std::array<HandDirection, 60> ClockHandTable{{
    {0, 1000000},       {104528, 994521},   {207911, 978147},   {309016, 951056},   {406736, 913545},
    {499999, 866025},   {587785, 809017},   {669130, 743144},   {743144, 669130},   {809017, 587785},
    {866025, 500000},   {913545, 406736},   {951056, 309017},   {978147, 207911},   {994521, 104528},
    {1000000, 0},       {994521, -104528},  {978147, -207911},  {951056, -309016},  {913545, -406736},
    {866025, -500000},  {809016, -587785},  {743144, -669130},  {669130, -743144},  {587785, -809017},
    {499999, -866025},  {406736, -913545},  {309017, -951056},  {207911, -978147},  {104528, -994521},
    {0, -1000000},      {-104528, -994521}, {-207911, -978147}, {-309017, -951056}, {-406736, -913545},
    {-499999, -866025}, {-587785, -809017}, {-669130, -743144}, {-743144, -669130}, {-809016, -587785},
    {-866025, -499999}, {-913545, -406736}, {-951056, -309016}, {-978147, -207911}, {-994521, -104528},
    {-1000000, 0},      {-994521, 104528},  {-978147, 207911},  {-951056, 309017},  {-913545, 406736},
    {-866025, 500000},  {-809017, 587785},  {-743144, 669130},  {-669130, 743144},  {-587785, 809017},
    {-500000, 866025},  {-406736, 913545},  {-309017, 951056},  {-207911, 978147},  {-104528, 994521},
}};

HandPoint PointOnHand(i32 cx, i32 cy, u8 index, i32 length)
{
    const HandDirection& direction = ClockHandTable[index % ClockHandTable.size()];
    return {cx + static_cast<i32>(i64{length} * direction.sine / 1000000),
            cy - static_cast<i32>(i64{length} * direction.cosine / 1000000)};
}
