// A platform without one of the services that the driver may use: a short walk over the screens finds each screen
// going without what the service would give, and nothing crashes, hangs or leaks.
#include <gtest/gtest.h>

#include "platform/BoardInfo.h"
#include "platform/BootDeviceListHost.h"
#include "platform/BootImageHook.h"
#include "platform/BootLaunchHook.h"
#include "platform/CmosAccess.h"
#include "platform/ConsoleScreenMode.h"
#include "platform/CpuInfo.h"
#include "platform/DrivePortInfo.h"
#include "platform/DynamicString.h"
#include "platform/FanInfo.h"
#include "platform/FavoriteSlotTable.h"
#include "platform/KeyCodeInput.h"
#include "platform/LegacyRegionCopy.h"
#include "platform/MailClient.h"
#include "platform/ManagementEngine.h"
#include "platform/MemoryTweak.h"
#include "platform/MousePointer.h"
#include "platform/NetworkClient.h"
#include "platform/OemBadging.h"
#include "platform/PostFlags.h"
#include "platform/SataDeviceInfo.h"
#include "platform/SetupDefaultsSource.h"
#include "platform/SignatureList.h"
#include "platform/SpdData.h"
#include "platform/UpdateEngine.h"
#include "platform/UsbDeviceTable.h"
#include "tests/faults/Tour.h"
#include "tests/firmware/Machine.h"
#include "uefi/AcpiTable.h"
#include "uefi/DevicePathToText.h"
#include "uefi/EdidActive.h"
#include "uefi/LegacyBios.h"
#include "uefi/StatusCode.h"
#include "uefi/TimerArch.h"

namespace {

// A protocol to withhold, and the name that its test carries. The name must be unique and hold
// only letters, digits and underscores, as GoogleTest asks of parameter names.
struct Service {
    const char* name;
    Guid protocol;
};

// A row's place is its test's parameter and also goes into the seed of its walk. A row added at
// the end leaves the other walks as they are, while one put in between gives each row after it
// another seed.
const Service Services[] = {
    {"BoardInfo", BoardInfoProtocol::Id},
    {"FanInfo", FanInfoProtocol::Id},
    {"CpuInfo", CpuInfoProtocol::Id},
    {"SpdData", SpdDataProtocol::Id},
    {"MemoryTweak", MemoryTweakProtocol::Id},
    {"DynamicString", DynamicStringProtocol::Id},
    {"DrivePortInfo", DrivePortInfoProtocol::Id},
    {"SataDeviceInfo", SataDeviceInfoProtocol::Id},
    {"FavoriteSlotTable", FavoriteSlotTableProtocol::Id},
    {"BootDeviceListHost", BootDeviceListHostProtocol::Id},
    {"BootImageHook", BootImageHookProtocol::Id},
    {"BootLaunchHook", BootLaunchHookProtocol::Id},
    {"CmosAccess", CmosAccessProtocol::Id},
    {"PlatformPostFlags", PlatformPostFlagsProtocol::Id},
    {"MePlatform", MePlatformProtocol::Id},
    {"MePolicy", MePolicyProtocol::Id},
    {"Heci", HeciProtocol::Id},
    {"SignatureList", SignatureListProtocol::Id},
    {"SetupDefaultsSource", SetupDefaultsSourceProtocol::Id},
    {"LegacyRegionCopy", LegacyRegionCopyProtocol::Id},
    {"MousePointer", MousePointerProtocol::Id},
    {"KeyCodeInput", KeyCodeInputProtocol::Id},
    {"ConsoleScreenMode", ConsoleScreenModeProtocol::Id},
    {"NetworkClient", NetworkClientProtocol::Id},
    {"DownloadServer", DownloadServerProtocol::Id},
    {"MailClient", MailClientProtocol::Id},
    {"UpdateEngine", UpdateEngineProtocol::Id},
    {"FlashWriteContext", FlashWriteContextProtocol::Id},
    {"OemBadging", OemBadgingProtocol::Id},
    {"EdidActive", EfiEdidActiveProtocol::Id},
    {"DevicePathToText", EfiDevicePathToTextProtocol::Id},
    {"TimerArch", EfiTimerArchProtocol::Id},
    {"LegacyBios", EfiLegacyBiosProtocol::Id},
    {"AcpiTable", EfiAcpiTableProtocol::Id},
    {"UsbDeviceTable", UsbDeviceTableProtocol::Id},
    {"StatusCode", EfiStatusCodeProtocol::Id},
};

// The parameter is an index into Services and not the row itself, since the test needs the number
// for its seed as well as the protocol.
class OptionalServices : public testing::TestWithParam<usize> {};

TEST_P(OptionalServices, AWalkOverTheScreensWithoutTheServiceNeitherCrashesNorHangs)
{
    // The seed is fixed for each row, so a walk that fails can be repeated: FanInfo, at index 1,
    // walks with 0xAB5E18. The list in braces holds the one protocol that this machine goes
    // without.
    faults::Tour tour(0xAB5E17 + GetParam(), {Services[GetParam()].protocol});
    tour.Walk(500);
    // A walk that never acted would meet no trouble either, and this keeps it from passing.
    EXPECT_GT(tour.Figures().actions, 0u);
}

// The keys then come from the console's own keyboard; before, setup asked for them without ever waiting.
TEST(OptionalServices, WithoutThePlatformsKeyServiceSetupTakesTheConsolesKeys)
{
    Machine machine;
    // Withheld before setup is entered, so that setup starts without the service and has to find
    // its keys elsewhere from the first one.
    machine.Withhold(KeyCodeInputProtocol::Id);
    machine.EnterSetup();
    // F10 asks to save and Enter confirms it. The reset that follows shows that both keys arrived,
    // since setup would still be open without them.
    machine.Press({hosted::keys::F10, hosted::keys::Enter});
    EXPECT_TRUE(machine.WasReset());
}

// Range leaves out its end, so the indices run from 0 to the last row, and a new row is taken up
// without a change here. The lambda names each test after its service, as in
// Without/OptionalServices with the ending /FanInfo, so a report tells which one was withheld.
INSTANTIATE_TEST_SUITE_P(Without, OptionalServices, testing::Range<usize>(0, std::size(Services)),
                         [](const testing::TestParamInfo<usize>& info) { return Services[info.param].name; });

}  // namespace
