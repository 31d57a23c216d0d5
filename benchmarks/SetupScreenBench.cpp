// The setup screen as its user meets it, on the hosted machine at 1920 x 1080: a redraw of the whole easy page (every
// tile painted anew, as after loading defaults or a discard), then on the advanced pages moving the focus to the next
// question, going to the next tab, and opening a question's list of options, each from the request to the settled
// screen. The figures are those times over one copy of the whole screen, the best of several runs each.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "benchmarks/Benchmark.h"
#include "easymode/EasyModePage.h"
#include "tests/firmware/Machine.h"
#include "ui/ApplicationObject.h"

namespace {

using namespace hosted::keys;

constexpr u32 Width = 1920;
constexpr u32 Height = 1080;
constexpr int Runs = 7;

double ScreenCopySeconds()
{
    std::vector<u32> screen(usize{Width} * Height, 0x203040);
    std::vector<u32> copy(screen.size());
    return BestSeconds(Runs, [&] { std::memcpy(copy.data(), screen.data(), screen.size() * sizeof(u32)); });
}

}  // namespace

int main()
{
    const double copying = ScreenCopySeconds();

    hosted::Machine machine({.monitorWidth = Width, .monitorHeight = Height});
    machine.EnterSetup();
    if (!EasyPage())
        return 1;
    const double redrawing = BestSeconds(Runs, [&] { machine.Run([] { RefreshEasyPage(); }); });
    machine.LeaveEasyMode();
    if (!Application())
        return 1;

    // Down and back, so that every run moves over the same questions.
    bool down = true;
    const double focusing = BestSeconds(Runs, [&] {
        machine.Press(down ? Down : Up);
        down = !down;
    });
    bool right = true;
    const double tabbing = BestSeconds(Runs, [&] {
        machine.Press(right ? Right : Left);
        right = !right;
    });
    // The list opens over the page; Esc, outside the timing, closes it again.
    machine.Select(u"Spread Spectrum");
    machine.Press(Escape);
    double listing = 1e9;
    for (int run = 0; run < Runs; ++run) {
        listing = std::min(listing, BestSeconds(1, [&] { machine.Press(Enter); }));
        machine.Press(Escape);
    }

    std::printf("easy_page_redraw_1920x1080_vs_screen_copy %.1f %.1f\n", redrawing / copying, 30.0);
    std::printf("setup_focus_move_1920x1080_vs_screen_copy %.1f %.1f\n", focusing / copying, 15.0);
    std::printf("setup_tab_change_1920x1080_vs_screen_copy %.1f %.1f\n", tabbing / copying, 30.0);
    std::printf("setup_option_list_1920x1080_vs_screen_copy %.1f %.1f\n", listing / copying, 60.0);
    return 0;
}
