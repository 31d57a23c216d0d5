// The budgets of the driver on a board: the size of its image and of the volume that carries it, which share the
// board's flash chip with the rest of its firmware, and, on the hosted machine at 1920 x 1080 over a tour of the setup
// screens, the most pool memory held at once and the deepest stack. The tour opens the easy page and captures the
// screen of the fan page over its tools grid, where the long walks held the most; then every tab of the advanced
// pages, every row of each, each list of options and each page that a row leads to, and the help box. The random walk
// of one seed adds more of the tools and popups over the easy page.
#include <cstdio>
#include <filesystem>

#include "benchmarks/Benchmark.h"
#include "core/forms/ControlType.h"
#include "easymode/EasyModePage.h"
#include "tests/faults/Tour.h"
#include "tests/firmware/Fiber.h"
#include "tests/firmware/Machine.h"
#include "tests/firmware/PoolMemory.h"
#include "ui/ApplicationObject.h"
#include "ui/FrameObject.h"
#include "ui/PageObject.h"

namespace {

using namespace hosted::keys;

constexpr double MiB = 1024.0 * 1024.0;
constexpr i32 Tabs = 8;
constexpr i32 MostRows = 40;
constexpr i32 RowsOfAPageBelow = 8;
// A walk at 1920 x 1080 that opens a tool over the tools grid over the easy page.
constexpr u64 WalkSeed = 207;
constexpr u64 WalkActions = 1500;

double FileMiB(const char* path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1.0 : double(size) / MiB;
}

const FrameObject* ControlList()
{
    const ApplicationObject* application = Application();
    const PageObject* page = application ? application->CurrentPage() : nullptr;
    return page ? page->FrameOfType(FrameType::ControlList) : nullptr;
}

ControlType FocusedType()
{
    const FrameObject* list = ControlList();
    const ControlBase* control = list ? list->FocusedControl() : nullptr;
    return control ? ControlTypeOf(control->record.controlType) : ControlType::None;
}

u32 FocusedIndex()
{
    const FrameObject* list = ControlList();
    return list ? list->focused : FrameObject::NoFocus;
}

void Tour(hosted::Machine& machine)
{
    for (i32 tab = 0; tab < Tabs && machine.Running(); ++tab) {
        machine.Press(Home);
        for (i32 row = 0; row < MostRows && machine.Running(); ++row) {
            const ControlType type = FocusedType();
            if (type == ControlType::OneOf) {
                machine.Press({Enter, Down, Escape});
            } else if (type == ControlType::Reference && tab != 0) {
                // The first tab's rows leave setup.
                machine.Press(Enter);
                for (i32 below = 0; below < RowsOfAPageBelow; ++below)
                    machine.Press(Down);
                machine.Press(Escape);
            }
            const u32 before = FocusedIndex();
            machine.Press(Down);
            if (FocusedIndex() == before)
                break;
        }
        machine.Press({PageUp, PageDown, End, Home, Right});
    }
    machine.Press({F1, Escape});
}

// Where the walks held the most: a screen capture of the fan page, opened from the tools grid over the easy page.
void CaptureOverTheToolsGrid(hosted::Machine& machine)
{
    machine.Run([] { static_cast<void>(EasyPage()->FocusEasyTile(static_cast<u32>(TileCode::Tools))); });
    machine.Press({Enter, Right, Down, Enter});   // The fan page, in the grid's lower right cell.
    machine.Press({F12, Enter, Escape, Escape});  // The capture's box, the fan page, the grid.
}

}  // namespace

int main()
{
    std::printf("setup_efi_size_mib %.2f %.2f\n", FileMiB(TORVEX_DRIVER_IMAGE_PATH), 1.5);
    std::printf("setup_fv_size_mib %.2f %.2f\n", FileMiB(TORVEX_SETUP_VOLUME_PATH), 6.0);

    hosted::Fiber::paintStacks = true;
    {
        hosted::Machine machine({.monitorWidth = 1920, .monitorHeight = 1080});
        hosted::FileTree& stick = machine.AddUsbStick();
        machine.EnterSetup();
        CaptureOverTheToolsGrid(machine);
        if (stick.List(u"\\").empty())
            return 1;
        machine.LeaveEasyMode();
        Tour(machine);
        if (!machine.Running())
            return 1;
        const usize deepest = machine.DeepestStackUse();
        std::printf("setup_peak_pool_1920x1080_mib %.1f %.1f\n", double(machine.Pool().PeakBytes()) / MiB, 96.0);
        std::printf("setup_deepest_stack_kib %.1f %.1f\n", double(deepest) / 1024.0, 64.0);
    }
    faults::Tour walk(WalkSeed);
    walk.Walk(WalkActions);
    // The most held at once, inside an action too, as the tour's figure is.
    std::printf("setup_walk_peak_pool_1920x1080_mib %.1f %.1f\n", double(walk.Figures().peakWithinActions) / MiB, 96.0);
    return 0;
}
