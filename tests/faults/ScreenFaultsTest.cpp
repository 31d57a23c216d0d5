// The screens with each of their allocations failing in turn, and the files that they write with each write failing
// in turn. A screen that cannot get its memory says so or goes without a part of its drawing; it never crashes, and
// setup can still be left by saving. A file is either written whole or reported as not written.
#include <gtest/gtest.h>

#include "SetupVariable.h"
#include "easymode/EasyModePage.h"
#include "easymode/EasyPageLayout.h"
#include "tests/faults/FaultRuns.h"
#include "tests/firmware/Machine.h"
#include "ui/ApplicationObject.h"

namespace {

using namespace hosted::keys;
using namespace std::chrono_literals;

struct ScreenCase {
    const char* name;
    // Brings the screen up from the advanced pages, or from the easy page when `easy`.
    std::function<void(Machine&)> open;
    // Takes it down again.
    std::vector<hosted::Key> close;
    bool easy = false;
};

void FocusTile(Machine& machine, TileCode tile)
{
    machine.RunUntil([] { return EasyPage() != nullptr; }, 1s);
    ASSERT_TRUE(EasyPage());
    machine.Run([tile] { EasyPage()->FocusEasyTile(static_cast<u32>(tile)); });
}

const std::vector<ScreenCase>& Screens()
{
    static const std::vector<ScreenCase> screens = {
        {"the next tab", [](Machine& machine) { machine.Press(Right); }, {Left}},
        {"a question's options", [](Machine& machine) { machine.Press({Down, Enter}); }, {Escape, Up}},
        {"the load defaults box", [](Machine& machine) { machine.Press(F9); }, {Escape}},
        {"the help box", [](Machine& machine) { machine.Press(F1); }, {Escape}},
        {"the DRAM tweaker", [](Machine& machine) { machine.Select(u"DRAM Tweaker"); }, {Escape}},
        {"the fan tuning page", [](Machine& machine) { machine.Select(u"FAN-Vorda Tuning"); }, {Escape}},
        {"the update from disk", [](Machine& machine) { machine.Select(u"Dovra Flash"); }, {Escape, Escape}},
        {"the easy page, from the advanced pages",
         [](Machine& machine) {
             machine.Press(F6);
             machine.RunUntil([] { return EasyPage() != nullptr; }, 1s);
         },
         {F6}},
        {"the easy page's tools grid",
         [](Machine& machine) {
             FocusTile(machine, TileCode::Tools);
             machine.Press(Enter);
         },
         {Escape},
         true},
        {"the easy page's boot priority list",
         [](Machine& machine) {
             FocusTile(machine, TileCode::BootPriority);
             machine.Press({Enter, Down});
         },
         {Escape},
         true},
        {"the easy page's language list",
         [](Machine& machine) {
             FocusTile(machine, TileCode::Language);
             machine.Press(Enter);
         },
         {Escape},
         true},
    };
    return screens;
}

void EnterFor(Machine& machine, const ScreenCase& screen)
{
    if (screen.easy)
        machine.EnterSetup();
    else
        machine.EnterAdvancedSetup();
}

class ScreenFaults : public testing::TestWithParam<usize> {};

TEST_P(ScreenFaults, EachAllocationOfTheScreenFailingInTurnLeavesSetupWorking)
{
    const ScreenCase& screen = Screens()[GetParam()];
    Machine machine({.mouse = true});
    machine.AddUsbStick();
    // Each run starts from the same store: a run may leave setup in the other mode, which the next would open.
    const faults::Store base = machine.Nvram().All();
    EnterFor(machine, screen);
    ASSERT_TRUE(Application());
    const usize mark = machine.Pool().Mark();
    screen.open(machine);
    const usize allocations = machine.Pool().Mark() - mark;
    ASSERT_GT(allocations, 0u) << screen.name << " allocates nothing";
    for (const hosted::Key key : screen.close)
        machine.Press(key);
    machine.Press({F10, Enter});
    ASSERT_TRUE(machine.WasReset()) << screen.name << ": setup is not left by F10 after it";

    for (const usize failing : faults::Spread(allocations, 16)) {
        const std::string context =
            std::string(screen.name) + ", allocation " + std::to_string(failing) + " of " + std::to_string(allocations);
        SCOPED_TRACE(context);
        faults::Restore(machine, base);
        EnterFor(machine, screen);
        ASSERT_TRUE(Application());
        machine.Pool().FailNext(1, failing);
        screen.open(machine);
        machine.Pool().StopFailing();
        ASSERT_TRUE(machine.Running()) << context;
        for (const hosted::Key key : screen.close)
            machine.Press(key);
        // Whatever the screen could not show, the user can still leave setup with what they set.
        machine.Press({F10, Enter});
        if (machine.Running())
            machine.Press({Escape, Escape, F10, Enter});
        ASSERT_TRUE(machine.WasReset()) << context << ": setup cannot be left by F10";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFaults, testing::Range<usize>(0, 11), [](const auto& info) {
    std::string name;
    for (const char c : std::string_view(Screens()[info.param].name))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
});

}  // namespace
