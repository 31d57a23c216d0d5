#include <gtest/gtest.h>

#include "core/support/AccessLevel.h"
#include "easymode/BoardSettings.h"
#include "easymode/EasyModePage.h"
#include "easymode/EasyModeState.h"
#include "easymode/EasyPageLayout.h"
#include "tests/firmware/Machine.h"
#include "ui/ApplicationObject.h"

namespace {

using hosted::Machine;
namespace keys = hosted::keys;

struct EasyMode : ::testing::Test {
    Machine machine;

    EasyMode() { ResetEasyPageLayouts(); }
    ~EasyMode() override { ResetEasyPageLayouts(); }

    bool PageShown() { return ::EasyPage() != nullptr; }
};

TEST_F(EasyMode, SetupOpensOnTheEasyPageAndF6SwitchesBothWays)
{
    machine.EnterSetup();
    machine.Settle();
    ASSERT_TRUE(PageShown());
    EXPECT_NE(EasyPage()->Tile(TileCode::SystemInfo), nullptr);
    EXPECT_NE(EasyPage()->Tile(TileCode::Clock), nullptr);
    EXPECT_NE(EasyPage()->Tile(TileCode::HwMonitor), nullptr);
    machine.Press(keys::F6);
    machine.Settle();
    EXPECT_FALSE(PageShown());
    EXPECT_TRUE(Application() != nullptr);
    machine.Press(keys::F6);
    machine.Settle();
    EXPECT_TRUE(PageShown());
}

TEST_F(EasyMode, TheStoredChoiceOfTheAdvancedModeIsTakenAndNeverWritten)
{
    const u8 off = 0;
    machine.Nvram().Write(u"TorvexEasySetup", Nv::BoardVariableGuid, VariableAttributes::StoredForAll,
                          std::span(&off, 1));
    machine.EnterSetup();
    machine.Settle();
    EXPECT_FALSE(PageShown());
    machine.Press(keys::F6);
    machine.Settle();
    EXPECT_TRUE(PageShown());
    EXPECT_EQ(machine.Nvram().Read(u"TorvexEasySetup", Nv::BoardVariableGuid), std::vector<u8>{0});
}

}  // namespace
