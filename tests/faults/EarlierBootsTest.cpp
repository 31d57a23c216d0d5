// A boot that ends with a screen open leaves the driver's state of that boot behind: a reset or a power cut abandons
// the boot where it stands. The next boot starts the driver afresh and must not free, draw or point through any of
// it. The same holds for a second machine in one process, which is how the hosted tests run one after the other.
#include <gtest/gtest.h>

#include "core/support/Firmware.h"
#include "tests/firmware/Machine.h"
#include "ui/ApplicationObject.h"

namespace {

using namespace hosted::keys;
using hosted::Machine;

// Into setup and around it with the mouse and the keys, then out by saving: what a later boot does.
void UseSetupAndLeave(Machine& machine)
{
    machine.EnterSetup();
    ASSERT_NE(Application(), nullptr);
    machine.MoveMouse(40, 30);
    machine.MoveMouse(0, 0, true);
    machine.MoveMouse(0, 0);
    machine.Press({F6, Right, Down, Enter, Escape});
    machine.Press({F10, Enter});
    EXPECT_TRUE(machine.WasReset());
    EXPECT_EQ(Application(), nullptr);
}

struct OpenScreen {
    const char* name;
    void (*open)(Machine& machine);
};

const OpenScreen OpenScreens[] = {
    {"the easy page", [](Machine& machine) { machine.EnterSetup(); }},
    {"an advanced page with a list open",
     [](Machine& machine) { machine.EnterAdvancedSetup().Press({Right, Down, Enter}); }},
    {"the boot tab's lists of options",
     [](Machine& machine) { machine.EnterAdvancedSetup().Press({Left, Left, Down, Down}); }},
    // The controls of the page left behind wait for the loop's next turn to be freed.
    {"another tab just chosen", [](Machine& machine) { machine.EnterAdvancedSetup().Press({Down, Right}); }},
    {"the boot menu",
     [](Machine& machine) {
         machine.Boot();
         machine.Press(F11);
     }},
};

TEST(EarlierBoots, AResetWithAScreenOpenLeavesNothingThatTheNextBootUses)
{
    for (const OpenScreen& screen : OpenScreens) {
        SCOPED_TRACE(screen.name);
        Machine machine({.monitorWidth = 1920, .monitorHeight = 1080, .mouse = true});
        screen.open(machine);
        ASSERT_TRUE(machine.Running());
        machine.Run([] { ResetSystem(ResetType::Cold); });
        ASSERT_TRUE(machine.WasReset());
        UseSetupAndLeave(machine);
    }
}

TEST(EarlierBoots, ASecondMachineInTheProcessStartsAfreshOverOneThatEndedInSetup)
{
    for (const OpenScreen& screen : OpenScreens) {
        SCOPED_TRACE(screen.name);
        {
            Machine first({.mouse = true});
            screen.open(first);
            first.MoveMouse(10, 10);
            ASSERT_TRUE(first.Running());
        }
        Machine second({.mouse = true});
        UseSetupAndLeave(second);
    }
}

// The help panel's first lines at 1920x1080, where the focused question's help begins.
std::vector<EfiGraphicsOutputBltPixel> HelpLines(Machine& machine)
{
    machine.Settle();
    std::vector<EfiGraphicsOutputBltPixel> lines;
    for (usize y = 390; y < 440; ++y) {
        const auto row = machine.Screen().Pixels().begin() + std::ptrdiff_t(y * 1920);
        lines.insert(lines.end(), row + 1340, row + 1900);
    }
    return lines;
}

TEST(EarlierBoots, ASecondMachineDrawsTheHelpOfTheFocusedQuestion)
{
    // The help panel's text stands in a statement of the image's own, which a later load walks as the first did.
    {
        Machine first({.monitorWidth = 1920, .monitorHeight = 1080});
        first.EnterAdvancedSetup().Press({Down, Right});
    }
    Machine second({.monitorWidth = 1920, .monitorHeight = 1080});
    second.EnterAdvancedSetup().Press(Down);
    const auto firstTab = HelpLines(second);
    second.Press(Right);
    EXPECT_NE(HelpLines(second), firstTab);
}

}  // namespace
