// The easy page as its user meets it, on the hosted machine at 1920 x 1080: a redraw of the whole page (every tile
// painted anew, as after loading defaults or a discard), from the request to the settled screen. The figure is that
// time over one copy of the whole screen, the best of several runs.
#include <cstdio>
#include <cstring>
#include <vector>

#include "benchmarks/Benchmark.h"
#include "easymode/EasyModePage.h"
#include "tests/firmware/Machine.h"

namespace {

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
    std::printf("easy_page_redraw_1920x1080_vs_screen_copy %.1f %.1f\n", redrawing / copying, 30.0);
    return 0;
}
