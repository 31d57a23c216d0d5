/*
 * Turns the machine's virtual time into a calendar date and back. The wall clock is held as the
 * seconds since 1970 at virtual time zero: setting it takes off the virtual seconds already gone,
 * and reading it adds the current ones, so the date moves with the virtual clock. The two
 * day-count conversions that this rests on are each other's inverse.
 */
#include "tests/firmware/VirtualClock.h"

namespace hosted {

namespace {

// Days since 1970-01-01 of a civil date, and back (the proleptic Gregorian calendar).
i64 DaysFromCivil(i64 year, u32 month, u32 day)
{
    // The year is counted from March, so a leap day comes last and January and February belong to
    // the year before. 1970-01-01 becomes year 1969, era 4, year of era 369, day 306: 719468 days
    // in all, and taking that off gives 0.
    year -= month <= 2;
    const i64 era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<u32>(year - era * 400);
    const u32 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const u32 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<i64>(dayOfEra) - 719468;
}

void CivilFromDays(i64 days, u16& year, u8& month, u8& day)
{
    days += 719468;
    const i64 era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<u32>(days - era * 146097);
    const u32 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const u32 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const u32 monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<u8>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<u8>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<u16>(static_cast<i64>(yearOfEra) + era * 400 + (month <= 2));
}

bool IsLeap(u32 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

EfiTime VirtualClock::WallClock() const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now_).count();
    const i64 seconds = wallSecondsAtZero_ + static_cast<i64>(elapsed / 1'000'000'000);
    EfiTime time{};
    CivilFromDays(seconds / 86400, time.year, time.month, time.day);
    time.hour = static_cast<u8>(seconds % 86400 / 3600);
    time.minute = static_cast<u8>(seconds % 3600 / 60);
    time.second = static_cast<u8>(seconds % 60);
    time.nanosecond = static_cast<u32>(elapsed % 1'000'000'000);
    time.timeZone = timeZone_;
    time.daylight = daylight_;
    return time;
}

void VirtualClock::SetWallClock(const EfiTime& time)
{
    const i64 seconds =
        DaysFromCivil(time.year, time.month, time.day) * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now_).count();
    // Set at virtual second 90.5, the clock keeps the given time less 90 s. Reading it at once
    // gives the same second back with 500'000'000 ns, as the fraction comes from the virtual
    // clock.
    wallSecondsAtZero_ = seconds - static_cast<i64>(elapsed);
    timeZone_ = time.timeZone;
    daylight_ = time.daylight;
}

bool IsValidTime(const EfiTime& time)
{
    constexpr u8 daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be checked before it serves as an index below.
    if (time.year < 1900 || time.year > 9999 || time.month < 1 || time.month > 12 || time.day < 1)
        return false;
    const u32 lastDay = daysInMonth[time.month - 1] + (time.month == 2 && IsLeap(time.year));
    // 0x07FF is 2047, outside the 1440 minutes either way, so it has to be let through on its own.
    const bool zoneValid = time.timeZone == 0x07FF || (time.timeZone >= -1440 && time.timeZone <= 1440);
    return time.day <= lastDay && time.hour < 24 && time.minute < 60 && time.second < 60 &&
           time.nanosecond < 1'000'000'000 && zoneValid && (time.daylight & ~3) == 0;
}

}  // namespace hosted
