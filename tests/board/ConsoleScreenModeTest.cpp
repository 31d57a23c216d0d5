#include <gtest/gtest.h>

#include "board/services/ConsoleScreenMode.h"
#include "core/support/Protocols.h"
#include "tests/firmware/Machine.h"

namespace {

TEST(ConsoleScreenMode, StartsInTextAndKeepsTheModeItIsSwitchedTo)
{
    Machine machine({.display = false});
    machine.Attach();
    ASSERT_EQ(InstallConsoleScreenMode(), EFI_SUCCESS);
    auto* service = FindProtocol<ConsoleScreenModeProtocol>();
    ASSERT_TRUE(service);

    ScreenMode mode = ScreenMode::Graphics;
    bool graphicsExists = true;
    bool inputLocked = true;
    ASSERT_EQ(service->GetMode(service, &mode, &graphicsExists, &inputLocked), EFI_SUCCESS);
    EXPECT_EQ(mode, ScreenMode::Text);
    EXPECT_FALSE(graphicsExists) << "this machine has no graphics output";
    EXPECT_FALSE(inputLocked);

    EXPECT_EQ(service->SetMode(service, ScreenMode::Graphics), EFI_SUCCESS);
    EXPECT_EQ(service->GetMode(service, &mode, nullptr, nullptr), EFI_SUCCESS);
    EXPECT_EQ(mode, ScreenMode::Graphics);

    EXPECT_EQ(service->SetMode(service, static_cast<ScreenMode>(2)), EFI_INVALID_PARAMETER);
    EXPECT_EQ(service->GetMode(service, nullptr, nullptr, nullptr), EFI_INVALID_PARAMETER);
}

}  // namespace
