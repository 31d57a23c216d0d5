#include <gtest/gtest.h>
#include <string>

#include "tests/firmware/Machine.h"
#include "tests/firmware/MachineHardware.h"

namespace {

TEST(BoardBoot, HandsTheSetupVolumeToTheDispatcherAndTheMachineToThePostFlow)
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
    EXPECT_NE(log.find("board: handing the machine to the POST flow\n"), std::string::npos) << log;
    // The flow keeps the machine: it waits for the POST hotkeys, boots, or opens setup, and does not come back.
    machine.Advance(std::chrono::seconds(30));
    EXPECT_EQ(log.find("the POST flow returned"), std::string::npos) << log;
    EXPECT_FALSE(machine.WasReset()) << log;
}

}  // namespace
