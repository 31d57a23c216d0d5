// The blurred backdrop behind a popup, measured as the popup's user waits for it: a 5 x 5 box blur of a full-HD screen,
// against one copy of that screen. The figure is the blur's time over the copy's, the best of several runs each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "benchmarks/Benchmark.h"
#include "render/Pixels.h"

namespace {

constexpr i32 Width = 1920;
constexpr i32 Height = 1080;

}  // namespace

int main()
{
    AttachBenchmarkFirmware();

    auto screen = PixelImage::Allocate(Width, Height);
    auto copy = PixelImage::Allocate(Width, Height);
    if (!screen || !copy)
        return 1;
    u32 noise = 12345;
    for (u32& pixel : screen->Pixels()) {
        noise = noise * 1103515245 + 12345;
        pixel = noise >> 8;
    }
    const double copying = BestSeconds(
        7, [&] { std::memcpy(copy->Pixels().data(), screen->Pixels().data(), screen->Pixels().size_bytes()); });
    const double blurring = BestSeconds(7, [&] {
        if (Failed(BoxBlur(screen->View(), 5, 5)))
            std::abort();
    });
    std::printf("backdrop_blur_1920x1080_vs_screen_copy %.2f %.2f\n", blurring / copying, 25.0);
    return 0;
}
