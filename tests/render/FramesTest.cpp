#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "render/Frames.h"
#include "tests/firmware/Machine.h"

namespace {

class Drawing : public testing::Test {
protected:
    Drawing() { machine_.Attach(); }

private:
    Machine machine_{{.display = false}};
};
using GradientBox = Drawing;
using TwoBandButton = Drawing;
using WindowFrame = Drawing;
using ChartGrid = Drawing;
using BeveledPanel = Drawing;
using ShadowedFrame = Drawing;

std::vector<u32> Ramp(u32 start, u32 end, usize pixels)
{
    std::vector<u32> ramp(pixels);
    FillGradientRamp(start, end, ramp);
    return ramp;
}

std::vector<int> RunLengths(const std::vector<u32>& ramp)
{
    std::vector<int> runs;
    for (usize k = 0; k < ramp.size(); ++k) {
        if (k == 0 || ramp[k] != ramp[k - 1])
            runs.push_back(0);
        ++runs.back();
    }
    return runs;
}

TEST(GradientRamp, SkipsLevelsEvenlyOrHoldsThemInEvenRuns)
{
    EXPECT_EQ(Ramp(0x000000, 0x0000FF, 12), (std::vector<u32>{0, 22, 44, 66, 88, 109, 130, 151, 172, 193, 214, 235}));
    EXPECT_EQ(Ramp(0x10, 0x13, 10), (std::vector<u32>{0x10, 0x10, 0x11, 0x11, 0x12, 0x12, 0x12, 0x13, 0x13, 0x13}));
    EXPECT_EQ(RunLengths(Ramp(0x10, 0x16, 17)), (std::vector<int>{2, 2, 3, 2, 3, 2, 3}));
    // Downwards, each channel on its own.
    const auto down = Ramp(0x20FF10, 0x10FF20, 17);
    EXPECT_EQ(down.front(), 0x20FF10u);
    EXPECT_EQ(down.back(), 0x10FF20u);
    EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend(), [](u32 a, u32 b) { return (a >> 16) < (b >> 16); }));
    EXPECT_EQ(Ramp(0x336699, 0x336699, 5), std::vector<u32>(5, 0x336699));
}

TEST_F(GradientBox, AHorizontalGradientFillsEveryRowInsideTheOutline)
{
    PixelImage image;
    ASSERT_EQ(DrawGradientBox({.x = 2,
                               .width = 14,
                               .height = 5,
                               .style = BoxStyle::Outline | BoxStyle::HorizontalGradient,
                               .outline = 0x808080,
                               .startColour = 0x000000,
                               .endColour = 0xFFFFFF},
                              image, 20, 5),
              EFI_SUCCESS);
    const std::vector<u32> levels{0, 22, 44, 66, 88, 109, 130, 151, 172, 193, 214, 235};
    for (i32 y = 1; y < 4; ++y) {
        for (i32 k = 0; k < 12; ++k)
            EXPECT_EQ(image.View().At(3 + k, y) & ColourMask, levels[usize(k)] * 0x010101) << k << "," << y;
    }
    EXPECT_EQ(image.View().At(2, 2) & ColourMask, 0x808080u);
    EXPECT_EQ(image.View().At(0, 2) & ColourMask, KeyColour) << "left of the box";
}

TEST_F(GradientBox, RampsBetweenItsOwnEndsAndClearsAnExistingImage)
{
    auto image = PixelImage::Allocate(10, 12, 0x123456);
    ASSERT_TRUE(image);
    ASSERT_EQ(DrawGradientBox({.x = 0,
                               .width = 4,
                               .height = 12,
                               .fromY = 3,
                               .toY = 6,
                               .style = BoxStyle::WholeRect | BoxStyle::VerticalGradient,
                               .startColour = 0x10,
                               .endColour = 0x13},
                              *image, 0, 0),
              EFI_SUCCESS);
    const std::vector<u32> column{0x10, 0x10, 0x10, 0x10, 0x11, 0x12, 0x13, 0x13, 0x13, 0x13, 0x13, 0x13};
    for (i32 y = 0; y < 12; ++y)
        EXPECT_EQ(image->View().At(1, y) & ColourMask, column[usize(y)]) << y;
    EXPECT_EQ(image->View().At(6, 5), 0xFEFEFEFEu) << "every byte outside the box is 0xFE";

    // A solid box is rows of the outline colour and nothing else.
    ASSERT_EQ(
        DrawGradientBox({.x = 1, .width = 3, .height = 2, .style = BoxStyle::Solid, .outline = 0xAA}, *image, 0, 0),
        EFI_SUCCESS);
    EXPECT_EQ(image->View().At(3, 1) & ColourMask, 0xAAu);
    EXPECT_EQ(image->View().At(1, 2), 0xFEFEFEFEu);
}

TEST_F(GradientBox, AFillStopsAtTheInnerOutline)
{
    PixelImage image;
    ASSERT_EQ(DrawGradientBox({.width = 8,
                               .height = 6,
                               .style = BoxStyle::Outline | BoxStyle::InnerOutline | BoxStyle::Fill,
                               .outline = 0x111111,
                               .innerOutline = 0x222222,
                               .startColour = 0x333333},
                              image, 8, 6),
              EFI_SUCCESS);
    EXPECT_EQ(image.View().At(0, 0) & ColourMask, 0x111111u);
    EXPECT_EQ(image.View().At(1, 3) & ColourMask, 0x222222u);
    EXPECT_EQ(image.View().At(4, 3) & ColourMask, 0x333333u);
}

TEST_F(TwoBandButton, EachHalfHasItsGradientUnderTheOutline)
{
    auto image = PixelImage::Allocate(10, 8);
    ASSERT_TRUE(image);
    ASSERT_EQ(DrawTwoBandButtonImage(image->View(), 10, 8, BoxStyle::Outline,
                                     {.outline = 0xFFFFFF,
                                      .topStart = 0x101010,
                                      .topEnd = 0x131313,
                                      .bottomStart = 0x808080,
                                      .bottomEnd = 0x838383}),
              EFI_SUCCESS);
    const auto at = [&](i32 x, i32 y) { return image->View().At(x, y) & ColourMask; };
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);
    EXPECT_EQ(at(4, 1), 0x111111u);
    EXPECT_EQ(at(4, 3), 0x131313u);
    EXPECT_EQ(at(4, 4), 0x808080u);
    EXPECT_EQ(at(4, 6), 0x828282u);
    EXPECT_EQ(at(9, 7), 0xFFFFFFu);

    auto small = PixelImage::Allocate(4, 4);
    ASSERT_EQ(DrawTwoBandButtonImage(small->View(), 10, 8, BoxStyle::Outline, {.outline = 1}), EFI_SUCCESS);
    EXPECT_TRUE(std::ranges::all_of(small->Pixels(), [](u32 p) { return p == KeyColour; }));
}

TEST_F(WindowFrame, TheOutlineHasCutCornersAndTheShadowFadesOutwards)
{
    auto image = PixelImage::Allocate(60, 40, 0xFFFFFF);
    ASSERT_TRUE(image);
    DrawWindowOutline(image->View());
    const auto at = [&](i32 x, i32 y) { return image->View().At(x, y) & ColourMask; };
    for (i32 x = 11; x <= 43; ++x)
        EXPECT_EQ(at(x, 9), 0u) << x;
    EXPECT_EQ(at(10, 9), 0xFFFFFFu);
    EXPECT_EQ(at(44, 9), 0xFFFFFFu);
    for (i32 y = 12; y <= 22; ++y)
        EXPECT_EQ(at(45, y), 0u) << y;
    EXPECT_EQ(at(10, 10), 0u);
    EXPECT_EQ(at(9, 11), 0u);
    EXPECT_EQ(at(9, 9), 0xFFFFFFu) << "the corner itself is cut";
    EXPECT_EQ(at(44, 24), 0u) << "the bottom-right corner mirrors the top-left";

    DrawWindowShadow(image->View());
    EXPECT_EQ(at(8, 20), AlphaBlendPixel(0, 0xFFFFFF, 180));
    EXPECT_EQ(at(2, 20), AlphaBlendPixel(0, 0xFFFFFF, 30));
    EXPECT_EQ(at(1, 20), 0xFFFFFFu);
    EXPECT_EQ(at(30, 2), AlphaBlendPixel(0, 0xFFFFFF, 20));
    EXPECT_EQ(at(30, 35), AlphaBlendPixel(0, 0xFFFFFF, 20));
    EXPECT_EQ(at(20, 20), 0xFFFFFFu) << "the body stays";
    // A corner is lighter than either band beside it.
    EXPECT_GT(at(5, 5) & 0xFF, at(5, 20) & 0xFF);
    EXPECT_GT(at(5, 5) & 0xFF, at(20, 5) & 0xFF);
}

TEST_F(ChartGrid, DrawsOnlyWhenTheLinesFit)
{
    auto image = PixelImage::Allocate(40, 30);
    ASSERT_TRUE(image);
    const ::ChartGrid grid{
        .rowPitch = 10, .columnPitch = 12, .rows = 3, .columns = 3, .rowColour = 1, .columnColour = 2};
    ASSERT_EQ(DrawChartGrid(image->View(), 2, 36, 30, grid), EFI_SUCCESS);
    EXPECT_EQ(image->View().At(5, 11) & ColourMask, 1u);
    EXPECT_EQ(image->View().At(5, 21) & ColourMask, 1u);
    EXPECT_EQ(image->View().At(14, 5) & ColourMask, 2u);
    EXPECT_EQ(image->View().At(14, 1) & ColourMask, KeyColour) << "columns start at row 2";

    auto untouched = PixelImage::Allocate(40, 30);
    EXPECT_EQ(DrawChartGrid(untouched->View(), 2, 36, 29, grid), EFI_OUT_OF_RESOURCES);
    EXPECT_TRUE(std::ranges::all_of(untouched->Pixels(), [](u32 p) { return p == KeyColour; }));
}

TEST_F(BeveledPanel, ShadowsOutsideTheOutlineAndRefusesTooSmallARectangle)
{
    const u16 inner[] = {200, 100, 0};
    const u16 shadow[] = {120, 60, 0};
    const PanelStyle style{.flags = PanelFlags::Fill | PanelFlags::Bevel,
                           .innerSteps = inner,
                           .shadowSteps = shadow,
                           .outline = 0x404040,
                           .highlight = 0xFFFFFF,
                           .fill = 0x000080,
                           .shade = 0x000000};
    auto image = PixelImage::Allocate(30, 20, 0xFFFFFF);
    ASSERT_TRUE(image);
    ASSERT_EQ(DrawBeveledPanel(image->View(), {0, 0, 30, 20}, style), EFI_SUCCESS);
    const auto at = [&](i32 x, i32 y) { return image->View().At(x, y) & ColourMask; };
    EXPECT_EQ(at(2, 2), 0x404040u) << "the outline lies as far in as the shadow has steps";
    EXPECT_EQ(at(27, 17), 0x404040u);
    EXPECT_EQ(at(14, 10), 0x000080u);
    EXPECT_EQ(at(14, 3), AlphaBlendPixel(0xFFFFFF, 0x000080, 200));
    EXPECT_EQ(at(28, 10), AlphaBlendPixel(0, 0xFFFFFF, 120));
    EXPECT_EQ(at(14, 19), AlphaBlendPixel(0, 0xFFFFFF, 60));
    EXPECT_EQ(at(1, 10), 0xFFFFFFu) << "no shadow on the left";

    auto small = PixelImage::Allocate(7, 20, 0xFFFFFF);
    EXPECT_EQ(DrawBeveledPanel(small->View(), {0, 0, 7, 20}, style), EFI_OUT_OF_RESOURCES);
    EXPECT_TRUE(std::ranges::all_of(small->Pixels(), [](u32 p) { return p == 0xFFFFFF; }));
}

TEST_F(ShadowedFrame, DrawsTheFrameWithAnXAndAShadowBelowAndRight)
{
    auto image = PixelImage::Allocate(30, 30, 0xFFFFFF);
    ASSERT_TRUE(image);
    DrawShadowedFrame(image->View(), {0, 0, 30, 30}, 0, FrameFlags::DropShadow,
                      {.mark = 0x0000FF, .frame = 0x00FF00, .shadow = 0x000000});
    const auto at = [&](i32 x, i32 y) { return image->View().At(x, y) & ColourMask; };
    EXPECT_EQ(at(3, 3), 0x00FF00u);
    EXPECT_EQ(at(26, 15), 0x00FF00u);
    EXPECT_EQ(at(27, 15), AlphaBlendPixel(0, 0xFFFFFF, 120));
    EXPECT_EQ(at(15, 2), 0xFFFFFFu) << "no shadow above";
    EXPECT_EQ(at(15, 15), 0x0000FFu) << "the X crosses in the middle";
}

}  // namespace
