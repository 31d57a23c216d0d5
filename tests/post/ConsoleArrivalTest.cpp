#include <gtest/gtest.h>

#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "post/ConsoleArrival.h"
#include "tests/firmware/Machine.h"
#include "uefi/SimpleTextIn.h"
#include "uefi/SimpleTextInEx.h"

namespace {

bool TableChecksumHolds(EfiSystemTable& system)
{
    EfiSystemTable copy = system;
    copy.header.crc32 = 0;
    return Crc32({reinterpret_cast<const u8*>(&copy), copy.header.headerSize}) == system.header.crc32;
}

// The keyboard's hotkeys are read on the console-input handle; the output handle may take its place only when it
// carries every input service itself.
TEST(ConsoleArrival, TheConsoleInputHandleGivesWayOnlyToAnOutputHandleWithEveryInputService)
{
    Machine machine;
    machine.Nvram().Write(u"Timeout", std::vector<u8>{60, 0});
    machine.Boot();
    EfiSystemTable& system = machine.SystemTable();
    const EfiHandle input = system.consoleInHandle;
    const EfiHandle output = system.consoleOutHandle;
    ASSERT_NE(input, output);
    EXPECT_EQ(system.consoleInHandle, input);

    machine.Run([&] {
        auto* text = FindProtocol<EfiSimpleTextInputProtocol>(input);
        auto* extended = FindProtocol<EfiSimpleTextInputExProtocol>(input);
        ASSERT_TRUE(InstallProtocol(*text, output));
        ASSERT_TRUE(InstallProtocol(*extended, output));
        ForgetConsoleArrivals();
        RegisterConsoleNotifications();
    });
    EXPECT_EQ(system.consoleInHandle, output);
    EXPECT_TRUE(TableChecksumHolds(system));
    machine.Run([&] {
        UninstallProtocol(output, *FindProtocol<EfiSimpleTextInputExProtocol>(output));
        UninstallProtocol(output, *FindProtocol<EfiSimpleTextInputProtocol>(output));
        StopConsoleNotifications();
    });
}

}  // namespace
