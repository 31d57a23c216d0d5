#include "update/internet/UpdateSchedule.h"

#include "core/support/Firmware.h"
#include "update/internet/InternetUpdate.h"

namespace {

// The count of hours takes a day as 24 hours and a month as 30 days; a year weighs more than its twelve months, so
// that the count grows with the date across the turn of a year too.
constexpr i64 HoursPerDay = 24;
constexpr i64 DaysPerMonth = 30;
constexpr i64 HoursPerYear = 8664;
constexpr i64 MonthlyCheckHours = DaysPerMonth * HoursPerDay;
constexpr i64 WeeklyCheckHours = 7 * HoursPerDay;

}  // namespace

i64 ScheduleHours(u16 year, u8 month, u8 day, u8 hour)
{
    return (static_cast<i64>(month) * DaysPerMonth + day) * HoursPerDay + hour + static_cast<i64>(year) * HoursPerYear;
}

bool ScheduledCheckDue(const AutoUpdateRecord& record, const EfiTime& now)
{
    i64 threshold = 0;
    switch (record.mode) {
    case ScheduledCheck::Off:
        return false;
    case ScheduledCheck::Monthly:
        threshold = MonthlyCheckHours;
        break;
    case ScheduledCheck::Weekly:
        threshold = WeeklyCheckHours;
        break;
    default:
        return true;
    }
    const i64 elapsed = ScheduleHours(now.year, now.month, now.day, now.hour) -
                        ScheduleHours(record.year, record.month, record.day, record.hour);
    // A clock set back before the last check makes the check due.
    return elapsed < 0 || elapsed >= threshold;
}

EFI_STATUS CheckScheduledInternetUpdate()
{
    VariableAttributes attributes{};
    auto record = TRY(ReadVariable<AutoUpdateRecord>(Nv::AutoJexaUpdate, &attributes));
    const NvVariable stored = Nv::AutoJexaUpdate.With(attributes);
    if (record.mode == ScheduledCheck::Off) {
        if (record.year != 0 || record.month != 0 || record.day != 0 || record.hour != 0) {
            record.year = 0;
            record.month = record.day = record.hour = 0;
            WriteVariable(stored, record);
        }
        return EFI_SUCCESS;
    }
    EfiTime now{};
    if (Failed(RuntimeServices().GetTime(&now, nullptr)))
        return EFI_SUCCESS;
    if (!ScheduledCheckDue(record, now))
        return EFI_SUCCESS;
    record.year = now.year;
    record.month = now.month;
    record.day = now.day;
    record.hour = now.hour;
    WriteVariable(stored, record);
    RunScheduledInternetUpdate();
    return EFI_SUCCESS;
}
