#include <gtest/gtest.h>

#include "SetupVariable.h"
#include "board/chipset/SimulatedChipset.h"
#include "board/services/ManagementEngine.h"
#include "core/support/Protocols.h"
#include "post/hooks/ClockSettings.h"
#include "tests/firmware/Machine.h"
#include "tests/post/hooks/HookFixtures.h"

namespace {

constexpr Guid ZorIccGuid = "E22110EA-7E23-41D2-8623-60034C10C8D6"_guid;
constexpr Guid CpuSetupGuid = "B08F97FF-E6E8-4193-A997-5E9E9B0ADB32"_guid;

struct ClockMachine {
    Machine machine;

    ClockMachine() { machine.Boot(); }

    void SetSetup(u16 baseClock, u8 spread)
    {
        std::vector<u8> setup = machine.Nvram().Read(u"Setup", SetupVariableGuid).value();
        std::memcpy(setup.data() + offsetof(SetupVariable, baseClock), &baseClock, 2);
        setup[offsetof(SetupVariable, spreadSpectrum)] = spread;
        machine.Nvram().Write(u"Setup", SetupVariableGuid, VariableAttributes::StoredForAll, setup);
    }

    u8 Apply()
    {
        u8 cmos = 0xEE;
        machine.Run([&] { cmos = ApplyIccClockSettings(); });
        return cmos;
    }

    std::optional<std::vector<u8>> Marked() { return machine.Nvram().Read(u"ZorIccVariable", ZorIccGuid); }
};

TEST(ClockSettings, ARequestedBaseClockIsSentAndMarked)
{
    ClockMachine board;
    board.SetSetup(1003, 0);
    EXPECT_EQ(board.Apply(), 1);
    ASSERT_EQ(BoardManagementEngine().setRequests.size(), 1u);
    const IccClockMessage& sent = BoardManagementEngine().setRequests[0];
    EXPECT_EQ(sent.setFrequency, 100300000u);
    EXPECT_EQ(sent.clock, 1);
    EXPECT_EQ(sent.command, icc::SetClockSettings);
    EXPECT_EQ(sent.flags & 0x38, 0x8);
    EXPECT_EQ(board.Marked(), std::vector<u8>{1});
    EXPECT_EQ(BoardChipset().upperCmos[ClockSentCmosRegister], 1);

    // Back to the default: nothing to send, and the marks go.
    board.SetSetup(0, 0);
    BoardManagementEngine().setRequests.clear();
    BoardManagementEngine().currentFrequency = 100000000;
    EXPECT_EQ(board.Apply(), 0);
    EXPECT_TRUE(BoardManagementEngine().setRequests.empty());
    EXPECT_EQ(board.Marked(), std::vector<u8>{0});
}

TEST(ClockSettings, AFrequencyAboveTheMaximumIsLimitedAndASpreadChangeAloneIsSent)
{
    ClockMachine board;
    board.SetSetup(1500, 0);
    board.Apply();
    ASSERT_EQ(BoardManagementEngine().setRequests.size(), 1u);
    EXPECT_EQ(BoardManagementEngine().setRequests[0].setFrequency, BoardManagementEngine().maximumFrequency);

    BoardManagementEngine().setRequests.clear();
    board.SetSetup(0, 4);
    BoardManagementEngine().currentFrequency = 100000000;
    board.Apply();
    ASSERT_EQ(BoardManagementEngine().setRequests.size(), 1u);
    EXPECT_EQ(BoardManagementEngine().setRequests[0].spreadValue, 23);
    EXPECT_EQ(BoardManagementEngine().setRequests[0].spreadMode, icc::SpreadChanged);
}

struct FailureCase {
    const char* name;
    EFI_STATUS sendFailure;
    u32 answerStatus;
    bool blocked;
};

class ClockSettingsNotSent : public testing::TestWithParam<FailureCase> {};

TEST_P(ClockSettingsNotSent, LeavesNothingMarked)
{
    const FailureCase& failure = GetParam();
    ClockMachine board;
    board.SetSetup(1003, 0);
    BoardManagementEngine().sendFailure = failure.sendFailure;
    BoardManagementEngine().answerStatus = failure.answerStatus;
    if (failure.blocked)
        board.machine.Run([] { InstallInterface(MePresenceProtocolGuid, nullptr).value(); });
    EXPECT_EQ(board.Apply(), 0);
    EXPECT_TRUE(BoardManagementEngine().setRequests.empty());
    EXPECT_FALSE(board.Marked());
    EXPECT_EQ(BoardChipset().upperCmos[ClockSentCmosRegister], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockSettingsNotSent,
                         testing::Values(FailureCase{"HeciFails", EFI_DEVICE_ERROR, 0, false},
                                         FailureCase{"ClockRefuses", EFI_SUCCESS, 1, false},
                                         FailureCase{"EngineOwnedElsewhere", EFI_SUCCESS, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

std::array<char, 48> Brand(std::string_view text)
{
    std::array<char, 48> brand{};
    std::memcpy(brand.data(), text.data(), std::min(text.size(), brand.size()));
    return brand;
}

TEST(ClockSettings, TheBrandStringGivesTheRatedRatio)
{
    Machine machine;
    machine.Boot();
    for (const auto& [text, ratio] :
         {std::pair<std::string_view, u32>{"  Intel(R) Core(TM) i7-6700K CPU @ 4.00GHz", 40},
          {"Intel(R)  Xeon(R) CPU 2800MHz", 28},
          {"QEMU Virtual CPU version 2.5+", 0}}) {
        BoardChipset().brandString = Brand(text);
        u32 found = 99;
        machine.Run([&] { found = GetBrandStringRatio(); });
        EXPECT_EQ(found, ratio) << text;
    }
}

TEST(ClockSettings, BeforeTheResetTheRegistersFollowCpuSetupAndAChangeAsksForItsReset)
{
    Machine machine;
    machine.Boot();
    std::vector<u8> cpu(4327);
    machine.Nvram().Write(u"CpuSetup", CpuSetupGuid, VariableAttributes::StoredForAll, cpu);
    machine.Run([] { SnapshotClockSetup(); });
    cpu[1467] = 2;
    cpu[1202] = 5;
    cpu[1208] = 1;
    cpu[1667] = 1;
    cpu[1668] = 36;
    machine.Nvram().Write(u"CpuSetup", CpuSetupGuid, VariableAttributes::StoredForAll, cpu);
    BoardChipset().brandString = Brand("Intel(R) Core(TM) i7-7700K CPU @ 4.20GHz");
    u32 reset = 0;
    machine.Run([&] {
        EXPECT_EQ(ApplyClockSettingsBeforeReset(), EFI_SUCCESS);
        auto* check = LocateProtocol<ClockResetCheckProtocol>().value();
        reset = check->CheckClockReset(1);
    });
    EXPECT_EQ(reset, 3u);
    EXPECT_EQ(BoardChipset().ReadMemory(0xFE000000 + 0xEC, 4) & 0x3, 2u);
    const u64 spi = BoardChipset().ReadMemory(0xFE010000 + 0xF8, 2);
    EXPECT_EQ(spi & 0x1000, 0x1000u);
    EXPECT_EQ((spi >> 1) & 0x7, 5u);
    EXPECT_EQ((spi >> 6) & 0x3F, 36u);
    EXPECT_EQ(BoardChipset().msrs.Get(0x194, 0), u64{36} << 8 | 0x10000);
    EXPECT_EQ(BoardChipset().ReadMemory(0xFE010000 + 0xF4, 1) & 1, 1u);
}

TEST(ClockSettings, ARatioAtTheRatedOneIsZeroAndNoBaseWritesNothing)
{
    Machine machine;
    machine.Boot();
    std::vector<u8> cpu(4327);
    cpu[1667] = 1;
    cpu[1668] = 42;
    machine.Nvram().Write(u"CpuSetup", CpuSetupGuid, VariableAttributes::StoredForAll, cpu);
    BoardChipset().brandString = Brand("Intel(R) Core(TM) i7-7700K CPU @ 4.20GHz");
    BoardChipset().msrs.Set(0x194, 0x2A00);
    machine.Run([] {
        SnapshotClockSetup();
        ApplyClockSettingsBeforeReset();
    });
    EXPECT_EQ((BoardChipset().ReadMemory(0xFE010000 + 0xF8, 2) >> 6) & 0x3F, 0u);

    // A base register that reads as nothing leaves the registers behind it alone.
    BoardChipset().WriteMemory(0xE00FD010, 4, 0xFFFFFFFF);
    BoardChipset().WriteMemory(0xFE010000 + 0xF4, 1, 0);
    machine.Run([] { ApplyClockSettingsBeforeReset(); });
    EXPECT_EQ(BoardChipset().ReadMemory(0xFE010000 + 0xF4, 1), 0u);
}

}  // namespace
