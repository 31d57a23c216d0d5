// When the internet update looks for new firmware by itself during POST: the "AutoJexaUpdate" variable holds the
// user's choice of interval and the time of the last check that was due.
#pragma once

#include <cstddef>

#include "core/support/Nvram.h"
#include "uefi/RuntimeServices.h"

enum class ScheduledCheck : u8 {
    Off = 0,
    Monthly = 1,  // Every 720 hours.
    Weekly = 2,   // Every 168 hours.
    // Every other value: at every POST.
};

struct [[gnu::packed]] AutoUpdateRecord {
    ScheduledCheck mode;
    u16 year;
    u8 month;
    u8 day;
    u8 hour;
    u8 unused[2];  // Written back as read.
};
static_assert(sizeof(AutoUpdateRecord) == 8 && offsetof(AutoUpdateRecord, year) == 1 &&
              offsetof(AutoUpdateRecord, hour) == 5);

// The hours since a fixed origin, with a day of 24 hours, a month of 30 days and a year of 8664 hours, which is enough
// to grow with the date across the turn of a year.
i64 ScheduleHours(u16 year, u8 month, u8 day, u8 hour);

// Whether a check is due at `now` after the one of the record. A clock that went back counts as due.
bool ScheduledCheckDue(const AutoUpdateRecord& record, const EfiTime& now);

// Runs during POST: clears the stored time when the check is off; when a check is due, stores the clock's time first,
// so that a failing update is not retried at once, and runs the update without asking. Returns the error of reading
// the variable, else EFI_SUCCESS.
EFI_STATUS CheckScheduledInternetUpdate();
