#include <gtest/gtest.h>
#include <string>

#include "tests/firmware/Machine.h"
#include "tests/firmware/MachineHardware.h"

namespace {

TEST(BoardBoot, HandsTheSetupVolumeToTheDispatcherAndRestartsWhenNothingTakesTheMachineOver)
{
    Machine machine;
    hosted::DebugConsole().clear();
    machine.Boot();
    const std::string& log = hosted::DebugConsole();
    EXPECT_NE(log.find("board: platform variables: EFI_SUCCESS\n"), std::string::npos) << log;
    EXPECT_NE(log.find("board: setup volume: dispatch: EFI_SUCCESS\n"), std::string::npos) << log;
    EXPECT_NE(log.find("board: setup driver: its strings are registered, in "
                       "en-US;es-ES;de-DE;ru-RU;ko-KR;ja-JP;zh-chs;zh-cht\n"),
              std::string::npos)
        << log;
    // The board waits for a key, and restarts when one is pressed.
    EXPECT_FALSE(machine.WasReset()) << log;
    machine.Press(hosted::keys::Enter);
    ASSERT_TRUE(machine.WasReset()) << log;
    EXPECT_EQ(machine.Reset()->type, ResetType::Cold);
    EXPECT_NE(log.find("board: restarting\n"), std::string::npos) << log;
}

}  // namespace
