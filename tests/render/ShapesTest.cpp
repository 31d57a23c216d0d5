#include <gtest/gtest.h>
#include <set>

#include "render/Shapes.h"
#include "tests/firmware/Machine.h"

namespace {

constexpr u32 Ink = 0xFFFFFF;

class Shapes : public testing::Test {
protected:
    Shapes() { machine_.Attach(); }

    Surface Canvas(i32 width, i32 height, u32 fill = 0)
    {
        images_.push_back(std::move(*PixelImage::Allocate(width, height, fill)));
        return images_.back().View();
    }

    // The pixels that differ from the canvas's fill.
    static std::set<std::pair<i32, i32>> Drawn(Surface surface, u32 fill = 0)
    {
        std::set<std::pair<i32, i32>> drawn;
        for (i32 y = 0; y < surface.height; ++y)
            for (i32 x = 0; x < surface.width; ++x)
                if (surface.At(x, y) != fill)
                    drawn.emplace(x, y);
        return drawn;
    }

    Machine machine_;
    std::vector<PixelImage> images_;
};

TEST_F(Shapes, LineStepsAsBresenhamDoes)
{
    const Surface canvas = Canvas(24, 10);
    DrawLine(canvas, 1, 1, 20, 7, Ink);
    const int rows[] = {1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7};
    std::set<std::pair<i32, i32>> expected;
    for (i32 x = 1; x <= 20; ++x)
        expected.emplace(x, rows[x - 1]);
    EXPECT_EQ(Drawn(canvas), expected);
}

TEST_F(Shapes, SteepLineSetsOnePixelInEveryRow)
{
    const Surface canvas = Canvas(10, 16);
    DrawLine(canvas, 3, 1, 7, 14, Ink);
    const auto drawn = Drawn(canvas);
    EXPECT_EQ(drawn.size(), 14u);
    for (i32 y = 1; y <= 14; ++y)
        EXPECT_EQ(std::ranges::count_if(drawn, [y](const auto& pixel) { return pixel.second == y; }), 1) << y;
    EXPECT_TRUE(drawn.contains({7, 14}));

    const Surface dot = Canvas(5, 5);
    DrawLine(dot, 2, 3, 2, 3, Ink);
    EXPECT_EQ(Drawn(dot), (std::set<std::pair<i32, i32>>{{2, 3}}));
}

TEST_F(Shapes, RoundedOutlineOfRadiusZeroIsTheSquareOne)
{
    const Surface square = Canvas(12, 9);
    const Surface rounded = Canvas(12, 9);
    DrawRect(square, {1, 2, 9, 6}, Ink);
    DrawRoundedRect(rounded, {1, 2, 9, 6}, 0, Ink);
    EXPECT_EQ(Drawn(rounded), Drawn(square));
    EXPECT_EQ(Drawn(square).size(), 26u);
}

TEST_F(Shapes, ArcOfRadiusFiveReachesItsAxesFlat)
{
    const Surface canvas = Canvas(15, 15);
    DrawArc(canvas, 7, 7, 5, Quadrants::All, Ink);
    const auto drawn = Drawn(canvas);
    for (i32 d = -2; d <= 2; ++d) {
        for (const auto& pixel : {std::pair{7 + d, 2}, {7 + d, 12}, {2, 7 + d}, {12, 7 + d}})
            EXPECT_TRUE(drawn.contains(pixel)) << pixel.first << "," << pixel.second;
    }
    EXPECT_FALSE(drawn.contains({4, 2}));
    EXPECT_FALSE(drawn.contains({7, 7}));
}

TEST_F(Shapes, ShapesReachingPastTheEdgesDrawWhatIsInside)
{
    const Surface canvas = Canvas(6, 6);
    DrawLine(canvas, -4, -4, 3, 3, Ink);
    DrawRoundedRect(canvas, {-3, 4, 20, 20}, 3, Ink);
    DrawAALine(canvas, -10, 1, 30, 4, Ink);
    EXPECT_TRUE(Drawn(canvas).contains({0, 0}));
    EXPECT_TRUE(Drawn(canvas).contains({3, 3}));
    EXPECT_TRUE(Drawn(canvas).contains({5, 4}));
}

TEST_F(Shapes, AntiAliasedLineSharesItsColourBetweenNeighbours)
{
    const Surface canvas = Canvas(12, 4);
    DrawAALine(canvas, 0, 0, 10, 3, Ink);
    EXPECT_EQ(canvas.At(0, 0), Ink);
    EXPECT_EQ(canvas.At(10, 3), Ink);
    for (i32 x = 1; x < 10; ++x) {
        u32 sum = 0;
        for (i32 y = 0; y < 4; ++y)
            sum += canvas.At(x, y) & 0xFF;
        EXPECT_GE(sum, 254u) << x;
        EXPECT_LE(sum, 255u) << x;
    }
}

TEST_F(Shapes, DashedRowAlternatesItsAlphaEveryFourPixels)
{
    std::array<u32, 20> row{};
    FillDashedRow(row, 0x123456);
    for (usize i = 0; i < row.size(); ++i)
        EXPECT_EQ(row[i], ((i / 4) % 2 ? 0x80123456u : 0xDC123456u)) << i;
}

TEST_F(Shapes, FillsStopAtTheOutline)
{
    const Surface canvas = Canvas(12, 10);
    DrawRoundedRect(canvas, {1, 1, 10, 8}, 2, Ink);
    FillToBoundary(canvas, {1, 1, 10, 8}, 0x00FF00, Ink);
    EXPECT_EQ(canvas.At(5, 4), 0x00FF00u);
    EXPECT_EQ(canvas.At(2, 2), 0x00FF00u);
    EXPECT_EQ(canvas.At(0, 0), 0u);
    EXPECT_EQ(canvas.At(11, 9), 0u);

    const Surface thin = Canvas(8, 3);
    DrawRect(thin, {0, 0, 8, 3}, Ink);
    FillToBoundary(thin, {0, 0, 8, 3}, 0x00FF00, Ink);
    EXPECT_EQ(thin.At(4, 1), 0u) << "an inside of one row is left";
}

TEST_F(Shapes, FloodFillCoversALargeRegionWithoutRecursing)
{
    const Surface canvas = Canvas(2000, 1500);
    DrawRect(canvas, {100, 100, 50, 50}, Ink);
    FloodFill(canvas, 0, 0, 0x0000FF, Ink);
    EXPECT_EQ(canvas.At(1999, 1499), 0x0000FFu);
    EXPECT_EQ(canvas.At(125, 125), 0u) << "the inside of the outline is another region";
    FloodFillFromCentre(Canvas(1, 1), 0x0000FF, Ink);
    FloodFill(canvas, -1, 5, 0x0000FF, Ink);
}

TEST_F(Shapes, GradientGrowsEachChannelWhileItFits)
{
    const Surface canvas = Canvas(6, 8);
    DrawRect(canvas, {0, 0, 6, 8}, Ink);
    FillGradientToBoundary(canvas, 0x1000F8, 0x100010, Ink, GradientDirection::Downwards);
    for (i32 y = 1; y <= 6; ++y)
        EXPECT_EQ(canvas.At(3, y), 0x0000F8u | u32(0x10 * y) << 16) << y;
    EXPECT_EQ(canvas.At(1, 1), 0x1000F8u);

    FillGradientToBoundary(canvas, 0x000000, 0x000001, Ink, GradientDirection::Upwards);
    EXPECT_EQ(canvas.At(3, 6), 0x000000u);
    EXPECT_EQ(canvas.At(3, 1), 0x000005u);
}

}  // namespace
