// A line of text that the screen has drawn before, against FreeType rendering its glyphs as it would for a line it
// has never seen: the figure is our time over FreeType's, the best of several runs each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "benchmarks/Benchmark.h"
#include "render/text/Fonts.h"
#include "render/text/TextMeasure.h"

namespace {

constexpr u16 Size = 26;
constexpr StringView Line = u"Boot Option #1  [Windows Boot Manager]  부팅 옵션  启动选项  Загрузка";

}  // namespace

int main()
{
    AttachBenchmarkFirmware();

    std::ifstream file(TORVEX_FONT_PACKAGE_PATH, std::ios::binary);
    const std::vector<u8> bytes{std::istreambuf_iterator<char>(file), {}};
    auto package = Buffer::CopyOf(bytes);
    if (!package || Failed(LoadFontsFrom(std::move(*package))))
        std::abort();
    FontSet& fonts = *Fonts();

    const auto seen = [] {
        if (!RenderString(Line, Size, Size, 0xFFFFFF))
            std::abort();
    };
    seen();
    // What rendering costs without the kept glyphs: every glyph sized and rendered by the library.
    const auto freetype = [&] {
        for (const char16_t c : Line) {
            FT_Face face = fonts.FaceFor(c);
            if (FT_Set_Pixel_Sizes(face, Size, Size) != FT_Err_Ok || FT_Load_Char(face, c, FT_LOAD_RENDER) != FT_Err_Ok)
                std::abort();
        }
    };
    const BestPair best = BestSecondsByTurns(30, seen, freetype);
    std::printf("text_line_seen_before_vs_freetype %.3f %.2f\n", best.first / best.second, 0.1);
    FreeFonts();
    return 0;
}
