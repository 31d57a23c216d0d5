/*
 * Boots small firmware entry points on a simulated machine and checks what a boot leaves behind:
 * an exit status, a reset, leaked resources, an armed watchdog, stored variables. The tests take
 * one of two routes. Boot runs an entry function on a stack of its own, so the entry can block,
 * reset or exit while the test carries on, whereas Attach lets the test body call the firmware
 * services itself. Time is virtual, so a check can name the exact second at which something
 * happens.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "core/support/Firmware.h"
#include "tests/firmware/Machine.h"
#include "uefi/LoadedImage.h"
#include "uefi/StatusCode.h"
#include "uefi/WatchdogTimerArch.h"

using namespace std::chrono_literals;

namespace {

// The test clears this before it boots, because the value is static and another boot of the same
// entry in this process also sets it.
constinit int reached = 0;

// Control leaves for good at ResetSystem, which is why no status is returned here and why the test
// finds no entry status.
EFI_STATUS EFIAPI EntryThatResets(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    reached = 1;
    ResetSystem(ResetType::Warm);
}

TEST(Reset, EndsTheBootWhereItStandsAndTheTestSeesIt)
{
    Machine machine;
    reached = 0;
    machine.Boot(EntryThatResets);
    EXPECT_EQ(reached, 1);
    // Asserted rather than expected, because the next check dereferences the recorded reset.
    ASSERT_TRUE(machine.WasReset());
    EXPECT_EQ(machine.Reset()->type, ResetType::Warm);
    EXPECT_FALSE(machine.EntryStatus()) << "the entry never returned";
    // A key pressed after the end of the boot is itself a test failure. The macro catches that
    // failure and looks for this text in its message.
    EXPECT_NONFATAL_FAILURE(machine.Press(hosted::keys::Enter), "the boot has ended");
    machine.Advance(1s);
    EXPECT_EQ(machine.Clock().Now(), 1s) << "time passes for a machine that is off too";
}

EFI_STATUS EFIAPI EntryThatWaitsThenResets(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    EfiBootServices& bs = *systemTable->bootServices;
    EfiEvent timer;
    bs.CreateEvent(EventType::Timer, Tpl::Application, nullptr, nullptr, &timer);
    // SetTimer counts in units of 100 ns, so 30'000'000 is 3 s.
    bs.SetTimer(timer, TimerType::Relative, 30'000'000);
    usize index;
    bs.WaitForEvent(1, &timer, &index);
    ResetSystem(ResetType::Cold);
}

TEST(Reset, AWaitOnTheBootsStackWaitsForTheTestToLetTimePass)
{
    Machine machine;
    // Boot comes back while the entry is still blocked in WaitForEvent, which is how the test can
    // see it running and move the clock itself.
    machine.Boot(EntryThatWaitsThenResets);
    EXPECT_TRUE(machine.Running());
    machine.Advance(2s);
    EXPECT_TRUE(machine.Running());
    // Two of the timer's three seconds are already gone. RunUntil stops as soon as the condition
    // holds, so it uses 1 s of its 5 s limit and the clock reads 3 s, not 7 s.
    EXPECT_TRUE(machine.RunUntil([&] { return machine.WasReset(); }, 5s));
    EXPECT_EQ(machine.Clock().Now(), 3s);
}

EFI_STATUS EFIAPI EntryThatChecksItsImage(EfiHandle image, EfiSystemTable* systemTable)
{
    void* loaded = nullptr;
    if (Failed(systemTable->bootServices->HandleProtocol(image, &EfiLoadedImageProtocol::Id, &loaded)))
        return EFI_NOT_FOUND;
    // The finding travels back as the entry's status: EFI_NOT_FOUND means the handle had no loaded
    // image, EFI_ABORTED that the image names another system table.
    return static_cast<EfiLoadedImageProtocol*>(loaded)->systemTable == systemTable ? EFI_SUCCESS : EFI_ABORTED;
}

TEST(Images, AnEntryHasAnImageHandleWithItsLoadedImage)
{
    Machine machine;
    machine.Boot(EntryThatChecksItsImage);
    EXPECT_EQ(machine.EntryStatus(), EFI_SUCCESS);
}

// Neither the block nor the event is released, on purpose: the test expects both in the report, so
// do not tidy them up.
EFI_STATUS EFIAPI EntryThatFailsAndLeaks(EfiHandle, EfiSystemTable* systemTable)
{
    void* block = nullptr;
    systemTable->bootServices->AllocatePool(MemoryType::BootServicesData, 100, &block);
    EfiEvent event;
    systemTable->bootServices->CreateEvent(EventType::Plain, Tpl::Application, nullptr, nullptr, &event);
    return EFI_NOT_FOUND;
}

TEST(Images, AFailedEntryThatLeavesThingsBehindIsReported)
{
    Machine machine;
    // The expected text spans two lines, so it also pins the order of the report, the 100 bytes
    // asked for and the indentation of the second line.
    EXPECT_NONFATAL_FAILURE(machine.Boot(EntryThatFailsAndLeaks), "a pool block of 100 bytes\n  an event");
    EXPECT_EQ(machine.EntryStatus(), EFI_NOT_FOUND);
}

EFI_STATUS EFIAPI EntryThatArmsTheWatchdog(EfiHandle, EfiSystemTable* systemTable)
{
    // The timeout is in seconds here, unlike the 100 ns units of SetTimer. The watchdog keeps
    // running after the entry has returned successfully.
    systemTable->bootServices->SetWatchdogTimer(60, 0x10000, 0, nullptr);
    return EFI_SUCCESS;
}

TEST(Watchdog, ResetsTheMachineWhenItIsNotStopped)
{
    Machine machine;
    machine.Boot(EntryThatArmsTheWatchdog);
    // 59 s and then 1 s pin the limit from both sides: nothing may happen before the sixtieth
    // second, and the reset must come with it.
    machine.Advance(59s);
    EXPECT_FALSE(machine.WasReset());
    machine.Advance(1s);
    ASSERT_TRUE(machine.WasReset());
    EXPECT_EQ(machine.Reset()->status, EFI_TIMEOUT);
}

TEST(Watchdog, TheArchitecturalProtocolSeesWhatSetWatchdogTimerArmed)
{
    Machine machine;
    machine.Attach();
    void* interface = nullptr;
    ASSERT_EQ(
        machine.SystemTable().bootServices->LocateProtocol(&EfiWatchdogTimerArchProtocol::Id, nullptr, &interface),
        EFI_SUCCESS);
    auto* watchdog = static_cast<EfiWatchdogTimerArchProtocol*>(interface);
    machine.SystemTable().bootServices->SetWatchdogTimer(5, 0x10000, 0, nullptr);
    u64 period = 0;
    watchdog->GetTimerPeriod(watchdog, &period);
    // The architectural protocol speaks in 100 ns units, so the 5 s armed above read as 5 *
    // 10'000'000.
    EXPECT_EQ(period, 50'000'000u);
    // A timeout of zero disarms the watchdog. The 10 s that follow are twice the armed period, so
    // a watchdog still running would have reset the machine.
    machine.SystemTable().bootServices->SetWatchdogTimer(0, 0, 0, nullptr);
    machine.Advance(10s);
    EXPECT_FALSE(machine.WasReset());
}

TEST(Boots, ANewBootKeepsTheNvramAndGivesFreshServices)
{
    Machine machine;
    machine.Attach();
    // Kept for its address alone, to compare with the services of the later boot.
    const EfiBootServices* first = machine.SystemTable().bootServices;
    machine.Nvram().Write(u"Kept", {{1, 2, 3}});
    // This boot ends in a reset, so the later check on WasReset shows that Attach starts with a
    // clean record.
    machine.Boot(EntryThatResets);
    machine.Attach();
    EXPECT_EQ(machine.Nvram().Read(u"Kept"), (std::vector<u8>{1, 2, 3}));
    EXPECT_FALSE(machine.WasReset()) << "the new boot has not ended";
    EXPECT_NE(machine.SystemTable().bootServices, first);
}

TEST(Clock, GetTimeFollowsTheVirtualClockAndSetTime)
{
    Machine machine;
    machine.Attach();
    EfiRuntimeServices& rt = *machine.SystemTable().runtimeServices;
    EfiTime time{};
    ASSERT_EQ(rt.GetTime(&time, nullptr), EFI_SUCCESS);
    EXPECT_EQ(time.year, 2027);
    // 2028 is a leap year, so one second after 23:59:59 on 29 February must carry through minute,
    // hour, day and month to 1 March, 00:00:00.
    time = {.year = 2028, .month = 2, .day = 29, .hour = 23, .minute = 59, .second = 59, .timeZone = 0x07FF};
    ASSERT_EQ(rt.SetTime(&time), EFI_SUCCESS);
    machine.Advance(1s);
    ASSERT_EQ(rt.GetTime(&time, nullptr), EFI_SUCCESS);
    EXPECT_EQ(time.month, 3);
    EXPECT_EQ(time.day, 1);
    EXPECT_EQ(time.hour, 0);
    // The other fields still hold what GetTime just returned, so the month is the sole reason for
    // the refusal.
    time.month = 13;
    EXPECT_EQ(rt.SetTime(&time), EFI_INVALID_PARAMETER);
}

EFI_STATUS EFIAPI EntryThatExits(EfiHandle image, EfiSystemTable* systemTable)
{
    systemTable->bootServices->Exit(image, EFI_ABORTED, 0, nullptr);
    // Exit does not come back. If it did, this status would replace EFI_ABORTED and the test would
    // notice.
    return EFI_SUCCESS;
}

TEST(Images, ExitLeavesTheEntryWithItsStatus)
{
    Machine machine;
    machine.Boot(EntryThatExits);
    EXPECT_EQ(machine.EntryStatus(), EFI_ABORTED);
}

void EFIAPI CountSignals(EfiEvent, void* context)
{
    ++*static_cast<int*>(context);
}

TEST(ConfigurationTable, InstallingATableSignalsItsGroupAndSealsTheSystemTable)
{
    constexpr Guid table = "9A8B7C6D-5E4F-4321-8765-43210FEDCBA9"_guid;
    Machine machine;
    machine.Attach();
    EfiBootServices& bs = *machine.SystemTable().bootServices;
    int signals = 0;
    EfiEvent event;
    // The event joins the group named by the table's own GUID, since installing a table signals
    // the group of that GUID.
    bs.CreateEventEx(EventType::NotifySignal, Tpl::Callback, CountSignals, &signals, &table, &event);
    int data = 7;
    ASSERT_EQ(bs.InstallConfigurationTable(&table, &data), EFI_SUCCESS);
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(FindConfigurationTable(table), &data);

    // The stored checksum was computed with its own field set to zero. Working on a copy allows
    // that field to be cleared without touching the live table.
    EfiSystemTable copy = machine.SystemTable();
    const u32 stored = copy.header.crc32;
    copy.header.crc32 = 0;
    u32 crc = 0;
    bs.CalculateCrc32(&copy, sizeof(copy), &crc);
    EXPECT_EQ(crc, stored);
    const char check[] = "123456789";
    // Length 9 leaves out the terminating null of the ten-byte array. The expected value is the
    // usual CRC-32 check value for these nine digits.
    bs.CalculateCrc32(check, 9, &crc);
    EXPECT_EQ(crc, 0xCBF43926u);

    // Installing a null pointer removes the table, so a second removal finds nothing to remove.
    ASSERT_EQ(bs.InstallConfigurationTable(&table, nullptr), EFI_SUCCESS);
    EXPECT_EQ(FindConfigurationTable(table), nullptr);
    EXPECT_EQ(bs.InstallConfigurationTable(&table, nullptr), EFI_NOT_FOUND);
    bs.CloseEvent(event);
}

TEST(Handoff, GuidHobsOfTheMachineAreInTheHobListOfTheBoot)
{
    constexpr Guid name = "4B1F2E3D-5C6A-4798-8A9B-0C1D2E3F4A5B"_guid;
    Machine machine;
    // The HOB is added before Attach, so that it is there when the boot gets its HOB list.
    machine.AddGuidHob(name, {1, 2, 3, 4, 5});
    machine.Attach();
    const auto data = FindGuidHob(name);
    ASSERT_TRUE(data);
    // HOB lengths are multiples of 8: a 24-byte header and 5 bytes of data round up to 32, so the
    // data can come back with padding. Hence only the first five bytes are compared.
    EXPECT_EQ(std::vector<u8>(data->begin(), data->begin() + 5), (std::vector<u8>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(FindGuidHob(GlobalVariableGuid));
}

TEST(StatusCodes, AreRecordedWithTheirData)
{
    Machine machine;
    machine.Attach();
    void* interface = nullptr;
    ASSERT_EQ(machine.SystemTable().bootServices->LocateProtocol(&EfiStatusCodeProtocol::Id, nullptr, &interface),
              EFI_SUCCESS);
    // The header states its own size and then the number of bytes behind it. Packing keeps the
    // value directly after the header, and the 4 must match the size of the value.
    struct [[gnu::packed]] {
        EfiStatusCodeData header;
        u32 value;
    } data{{sizeof(EfiStatusCodeData), 4, {}}, 0xCAFE};
    static_cast<EfiStatusCodeProtocol*>(interface)->ReportStatusCode(StatusCodeType::Progress, 0x03051001, 0, nullptr,
                                                                     &data.header);
    ASSERT_EQ(machine.StatusCodes().size(), 1u);
    EXPECT_EQ(machine.StatusCodes()[0].value, 0x03051001u);
    // Only the bytes behind the header are recorded, in little-endian order: 0xCAFE becomes FE CA
    // 00 00.
    EXPECT_EQ(machine.StatusCodes()[0].data, (std::vector<u8>{0xFE, 0xCA, 0, 0}));
}

}  // namespace
