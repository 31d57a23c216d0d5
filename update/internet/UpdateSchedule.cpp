#include "update/internet/UpdateSchedule.h"

#include "core/support/Firmware.h"
#include "update/internet/InternetUpdate.h"

namespace {

constexpr i64 HoursPerYear = 8664;

}  // namespace

i64 ScheduleHours(u16 year, u8 month, u8 day, u8 hour)
{
    return (static_cast<i64>(month) * 30 + day) * 24 + hour + static_cast<i64>(year) * HoursPerYear;
}

bool ScheduledCheckDue(const AutoUpdateRecord& record, const EfiTime& now)
{
    u64 threshold = 0;
    switch (record.mode) {
    case ScheduledCheck::Off:
        return false;
    case ScheduledCheck::Monthly:
        threshold = 720;
        break;
    case ScheduledCheck::Weekly:
        threshold = 168;
        break;
    default:
        return true;
    }
    const i64 elapsed = ScheduleHours(now.year, now.month, now.day, now.hour) -
                        ScheduleHours(record.year, record.month, record.day, record.hour);
    return static_cast<u64>(elapsed) >= threshold;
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
