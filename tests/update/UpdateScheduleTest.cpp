/*
 * Checks when a scheduled internet update is due and what the check writes back to its variable.
 * The interval rule is tested on plain records and times; the other tests run the whole check on a
 * machine without a display and compare the stored variable afterwards.
 */
#include <gtest/gtest.h>

#include "tests/firmware/Machine.h"
#include "update/internet/InternetUpdate.h"
#include "update/internet/UpdateSchedule.h"

namespace {

EfiTime At(u16 year, u8 month, u8 day, u8 hour)
{
    EfiTime time{};
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    return time;
}

// Takes the mode as a number, so a value with no meaning of its own, such as 7, can be stored. The
// two bytes at the end are a marker that a rewrite has to preserve.
AutoUpdateRecord LastCheck(u8 mode, u16 year, u8 month, u8 day, u8 hour)
{
    return {static_cast<ScheduledCheck>(mode), year, month, day, hour, {0xA5, 0x5A}};
}

}  // namespace

TEST(UpdateSchedule, IsDueOnceItsIntervalHasPassed)
{
    struct Case {
        AutoUpdateRecord last;
        EfiTime now;
        bool due;
    };
    // Mode 2 waits 168 hours and mode 1 waits 720. Months count as 30 days: from 10 March 8:00 to
    // 10 April 7:00 gives 719, though the calendar has 743. By the calendar the two rows across
    // the year's turn are 120 and 312 hours apart. Mode 0 is never due, even after four years.
    const Case cases[] = {
        {LastCheck(2, 2024, 3, 10, 8), At(2024, 3, 16, 8), false},  // 144 hours.
        {LastCheck(2, 2024, 3, 10, 8), At(2024, 3, 17, 8), true},   // 168.
        {LastCheck(1, 2024, 3, 10, 8), At(2024, 4, 10, 7), false},  // 719.
        {LastCheck(1, 2024, 3, 10, 8), At(2024, 4, 10, 8), true},   // 720.
        {LastCheck(2, 2024, 12, 28, 0), At(2025, 1, 2, 0), false},  // Across the year's turn the count goes on.
        {LastCheck(2, 2024, 12, 28, 0), At(2025, 1, 10, 0), true},
        {LastCheck(1, 2024, 3, 10, 8), At(2024, 3, 10, 7), true},  // The clock went back.
        {LastCheck(7, 2024, 3, 10, 8), At(2024, 3, 10, 8), true},  // Any other mode: every POST.
        {LastCheck(0, 2020, 1, 1, 0), At(2024, 3, 10, 8), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScheduledCheckDue(c.last, c.now), c.due)
            << int(c.last.mode) << " " << c.now.year << "-" << int(c.now.month) << "-" << int(c.now.day);
}

TEST(UpdateSchedule, OffClearsTheStoredTimeOnlyWhenThereIsOne)
{
    Machine machine({.display = false});
    machine.Attach();
    // Differs from the attributes used in the next test, so writing back with a fixed set would
    // show.
    constexpr auto attributes = VariableAttributes::StoredForFirmware;
    const AutoUpdateRecord off = LastCheck(0, 2024, 3, 10, 8);
    machine.Nvram().Write(u"AutoJexaUpdate", BoardVariableGuid, attributes, BytesOf(off));
    EXPECT_EQ(CheckScheduledInternetUpdate(), EFI_SUCCESS);
    // The time is cleared, but the mode and the marker bytes stay.
    const AutoUpdateRecord expected = LastCheck(0, 0, 0, 0, 0);
    EXPECT_EQ(machine.Nvram().Read(u"AutoJexaUpdate", BoardVariableGuid),
              std::vector<u8>(BytesOf(expected).begin(), BytesOf(expected).end()));
    EXPECT_EQ(machine.Nvram().AttributesOf(u"AutoJexaUpdate", BoardVariableGuid), attributes)
        << "written back with the attributes it had";

    // From here a write would fail, so the second check has to leave the variable alone.
    machine.Nvram().FailWrites(EFI_DEVICE_ERROR);
    EXPECT_EQ(CheckScheduledInternetUpdate(), EFI_SUCCESS) << "an empty time is not written again";
}

TEST(UpdateSchedule, ADueCheckStoresTheClockBeforeItRuns)
{
    Machine machine({.display = false});
    machine.Attach();
    // Has to come before the variable is written, while there is nothing to read.
    EXPECT_EQ(CheckScheduledInternetUpdate(), EFI_NOT_FOUND) << "nothing to read is the check's error";

    // The year 2000 puts the last check far beyond the 168 hours of mode 2.
    const AutoUpdateRecord weekly = LastCheck(2, 2000, 1, 1, 0);
    machine.Nvram().Write(u"AutoJexaUpdate", BoardVariableGuid, VariableAttributes::StoredForAll, BytesOf(weekly));
    EfiTime now{};
    ASSERT_EQ(machine.SystemTable().runtimeServices->GetTime(&now, nullptr), EFI_SUCCESS);
    // Without a network client the run says so and ends; the time is stored first all the same.
    EXPECT_EQ(CheckScheduledInternetUpdate(), EFI_SUCCESS);
    const auto stored = machine.Nvram().Read(u"AutoJexaUpdate", BoardVariableGuid);
    ASSERT_TRUE(stored);
    AutoUpdateRecord record{};
    ASSERT_EQ(stored->size(), sizeof(record));
    std::memcpy(&record, stored->data(), sizeof(record));
    EXPECT_EQ(u16{record.year}, now.year);
    EXPECT_EQ(record.month, now.month);
    EXPECT_EQ(record.day, now.day);
    // The record goes no finer than the hour, so minutes are not compared.
    EXPECT_EQ(record.hour, now.hour);
    // The marker shows that the time was changed inside the record as read and not in a fresh one.
    EXPECT_EQ(record.unused[0], 0xA5);
}
