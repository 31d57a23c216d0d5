/*
 * Runs the platform hooks on a simulated machine and checks what they leave in the simulated
 * chipset and board services. A test boots a Machine, changes the state that its hook reads, calls
 * the hook inside machine.Run and then compares registers, tokens or counters. Counters are
 * compared with their value after the boot, because the boot may already have raised them.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "SetupVariable.h"
#include "board/chipset/SimulatedChipset.h"
#include "board/services/BootImageHook.h"
#include "board/services/CmosTokens.h"
#include "board/services/SataDeviceInfo.h"
#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "platform/SataDeviceInfo.h"
#include "post/hooks/PlatformHooks.h"
#include "tests/firmware/Machine.h"
#include "tests/post/hooks/HookFixtures.h"

namespace {

// The text is padded with zeros to 48 bytes. A longer one is cut, and one of 48 or more leaves no
// terminating zero.
std::array<char, 48> Brand(std::string_view text)
{
    std::array<char, 48> brand{};
    std::memcpy(brand.data(), text.data(), std::min(text.size(), brand.size()));
    return brand;
}

u8 MonitorReference()
{
    // The key is 7 * 256 + 9 = 1801. The fallback 0 equals none of the expected values, so a
    // register that was never written fails the test.
    return BoardChipset().monitor.Get(7 * 256 + 9, 0);
}

struct ReferenceCase {
    const char* name;
    u8 setting;
    std::string_view brand;
    u8 written;
};

class HwMonitorReference : public testing::TestWithParam<ReferenceCase> {};

TEST_P(HwMonitorReference, ComesFromSetupOrTheProcessorModel)
{
    const ReferenceCase& rule = GetParam();
    Machine machine;
    machine.Boot();
    // The whole variable is read and written back with one byte changed, so the other settings
    // keep their values.
    std::vector<u8> setup = machine.Nvram().Read(u"Setup", SetupVariableGuid).value();
    setup[offsetof(SetupVariable, referenceTemperature)] = rule.setting;
    machine.Nvram().Write(u"Setup", SetupVariableGuid, VariableAttributes::StoredForAll, setup);
    BoardChipset().brandString = Brand(rule.brand);
    machine.Run([] { SetHwMonitorReference(); });
    EXPECT_EQ(MonitorReference(), rule.written);
}

// A setting other than 0 wins over the model: 75 stays 75 where the same processor would give 82.
// With 0 the brand string decides, 82 for the two i7 models and 90 for the remaining one.
INSTANTIATE_TEST_SUITE_P(Cases, HwMonitorReference,
                         testing::Values(ReferenceCase{"Set", 75, "Intel(R) Core(TM) i7-7700K CPU @ 4.20GHz", 75},
                                         ReferenceCase{"Kaby", 0, "Intel(R) Core(TM) i7-7700K CPU @ 4.20GHz", 82},
                                         ReferenceCase{"Sky", 0, "Intel(R) Core(TM) i7-6700K CPU @ 4.00GHz", 82},
                                         ReferenceCase{"Other", 0, "Intel(R) Core(TM) i5-7600K CPU @ 3.80GHz", 90}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformHooks, TjMaxComesFromTheProcessorsOwnRegister)
{
    Machine machine;
    machine.Boot();
    // The value is 0x5F1234, with 95 (0x5F) in bits 16 to 23. The low bits are filled so that a
    // hook that does not mask or shift them away gives a wrong result.
    BoardChipset().msrs.Set(0x1A2, u64{95} << 16 | 0x1234);
    machine.Run([] { SetHwMonitorTjMax(); });
    EXPECT_EQ(MonitorReference(), 95);
}

TEST(PlatformHooks, SataDataIsCollectedOnceAndTheReadySignalInstalledOnce)
{
    Machine machine;
    machine.Boot();
    const u32 before = BoardSataDeviceInfo().collections;
    machine.Run([] {
        EXPECT_EQ(SignalSataInfoReady(), EFI_SUCCESS);
        EXPECT_EQ(SignalSataInfoReady(), EFI_SUCCESS);
        // Both calls succeed, yet one handle carries the protocol: the second call finds the work
        // done.
        EXPECT_EQ(LocateHandles(SataInfoReadyProtocolGuid).value().size(), 1u);
    });
    EXPECT_EQ(BoardSataDeviceInfo().collections, before + 1);
}

TEST(PlatformHooks, TheConsoleReadyGroupWaitsForATextInput)
{
    Machine machine;
    machine.Boot();
    u32 signalled = 0;
    machine.Run([&] {
        auto listener = Event::CreateInGroup(ConsoleReadyGroup, [&] { ++signalled; }).value();
        EfiSimpleTextInputProtocol* input = std::exchange(SystemTable().conIn, nullptr);
        SignalConsoleReadyGroup();
        EXPECT_EQ(signalled, 0u);
        // The pointer goes back before the interface is installed, so that whatever the install
        // sets off finds a text input.
        SystemTable().conIn = input;
        // The text input arrives.
        InstallInterface(EfiSimpleTextInputProtocol::Id, input).value();
        EXPECT_EQ(signalled, 1u);
        // The next call signals again; the arrival acts no more.
        SignalConsoleReadyGroup();
        // The count was 1, the direct call made it 2, and a handler still waiting for the input
        // would make it 3 here.
        InstallInterface(EfiSimpleTextInputProtocol::Id, input).value();
        EXPECT_EQ(signalled, 2u);
    });
}

TEST(PlatformHooks, CmosTokenAndBootImageHooksReachTheirServicesAndAbsentOnesAreSkipped)
{
    Machine machine;
    machine.Boot();
    BoardCmosTokens().tokens.Set(cmos_token::UserInterfaceReached, 0x77);
    const u32 before = BoardBootImageHook().before;
    machine.Run([] {
        EXPECT_EQ(ClearCmosToken8300(), EFI_SUCCESS);
        EXPECT_EQ(CallBootImageHookBefore(), EFI_SUCCESS);
        EXPECT_EQ(CallBootImageHookAfter(), EFI_SUCCESS);
        RemoveService("A33319B5-8EE1-45E0-8C9F-809F5B0902CC"_guid);
        // This refused call does not reach the service, which is why its counter ends at before +
        // 1.
        EXPECT_EQ(CallBootImageHookBefore(), EFI_NOT_FOUND);
    });
    EXPECT_EQ(BoardCmosTokens().tokens.Get(cmos_token::UserInterfaceReached, 0xFF), 0);
    EXPECT_EQ(BoardBootImageHook().before, before + 1);
}

}  // namespace
