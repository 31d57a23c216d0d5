#include <gtest/gtest.h>

#include "core/support/Firmware.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "platform/ConsoleScreenMode.h"
#include "post/ConsoleArrival.h"
#include "post/PostScreen.h"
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

// A screen-mode service that counts its switches.
struct CountingScreenMode {
    ConsoleScreenModeProtocol protocol{GetMode, SetMode, nullptr};
    int switches = 0;

    static EFI_STATUS EFIAPI GetMode(ConsoleScreenModeProtocol*, ScreenMode* mode, bool*, bool*)
    {
        *mode = ScreenMode::Text;
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI SetMode(ConsoleScreenModeProtocol* self, ScreenMode)
    {
        ++reinterpret_cast<CountingScreenMode*>(self)->switches;
        return EFI_SUCCESS;
    }
};

// The POST screen waits for the display, the screen-mode service and the text output, whichever comes last, and is
// put up once: another text output later changes nothing. With a keyboard there, the hotkey poll starts with it.
TEST(ConsoleArrival, ThePostScreenIsSetUpOnceWhenTheLastOfTheScreensServicesArrives)
{
    Machine machine;
    machine.Nvram().Write(u"Timeout", std::vector<u8>{60, 0});
    machine.Boot();
    // The watch starts again as at the driver's load, before the board's screen-mode service is there.
    EfiHandle boardScreenModeHandle = nullptr;
    ConsoleScreenModeProtocol* boardScreenMode = nullptr;
    machine.Run([&] {
        const auto handles = HandlesWith<ConsoleScreenModeProtocol>();
        ASSERT_EQ(handles.size(), 1u);
        boardScreenModeHandle = handles[0];
        boardScreenMode = FindProtocol<ConsoleScreenModeProtocol>(boardScreenModeHandle);
        UninstallProtocol(boardScreenModeHandle, *boardScreenMode);
        StopConsoleNotifications();
        Post().hotkeyPoll.Close();
        ForgetConsoleArrivals();
        ASSERT_EQ(RegisterConsoleNotifications(), EFI_SUCCESS);
    });
    EXPECT_FALSE(PostScreenIsSetUp());
    EXPECT_FALSE(Post().hotkeyPoll);

    CountingScreenMode screenMode;
    EfiHandle screenModeHandle = nullptr;
    EfiHandle secondOutput = nullptr;
    machine.Run([&] { screenModeHandle = *InstallProtocol(screenMode.protocol); });
    EXPECT_TRUE(PostScreenIsSetUp());
    EXPECT_TRUE(Post().hotkeyPoll);
    EXPECT_EQ(screenMode.switches, 1) << "the text POST screen";

    machine.Run([&] { secondOutput = *InstallProtocol(*SystemTable().conOut); });
    EXPECT_EQ(screenMode.switches, 1) << "no second set-up";
    machine.Run([&] {
        UninstallProtocol(secondOutput, *SystemTable().conOut);
        UninstallProtocol(screenModeHandle, screenMode.protocol);
    });
}

}  // namespace
