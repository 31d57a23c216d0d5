#include <gtest/gtest.h>
#include <random>

#include "render/Pixels.h"
#include "tests/firmware/Machine.h"

namespace {

class Pixels : public testing::Test {
protected:
    Pixels() { machine_.Attach(); }

    PixelImage Image(i32 width, i32 height, u32 fill)
    {
        auto image = PixelImage::Allocate(width, height, fill);
        EXPECT_TRUE(image.has_value());
        return std::move(*image);
    }

    Machine machine_;
};

u32 Channel(u32 pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// The box blur as its definition reads, the sums of each window taken from a table of sums from the top-left corner.
void ReferenceBlur(ConstSurface image, i32 windowWidth, i32 windowHeight, std::vector<u32>& out)
{
    const i32 w = image.width;
    const i32 h = image.height;
    std::vector<std::array<u64, 3>> table(usize(w + 1) * usize(h + 1));
    const auto at = [&](i32 x, i32 y) -> std::array<u64, 3>& { return table[usize(y) * usize(w + 1) + usize(x)]; };
    for (i32 y = 1; y <= h; ++y)
        for (i32 x = 1; x <= w; ++x)
            for (int i = 0; i < 3; ++i)
                at(x, y)[i] = Channel(image.At(x - 1, y - 1), 16 - 8 * i) + at(x - 1, y)[i] + at(x, y - 1)[i] -
                              at(x - 1, y - 1)[i];
    out.assign(usize(w) * usize(h), 0);
    for (i32 r = 0; r < h; ++r) {
        for (i32 c = 0; c < w; ++c) {
            const i32 left = std::max(c - windowWidth / 2, 0);
            const i32 right = std::min(c - windowWidth / 2 + windowWidth, w);
            const i32 top = std::max(r - windowHeight / 2, 0);
            const i32 bottom = std::min(r - windowHeight / 2 + windowHeight, h);
            const u64 count = u64(right - left) * u64(bottom - top);
            u32 mean = image.At(c, r) & 0xFF000000;
            for (int i = 0; i < 3; ++i)
                mean |= u32((at(right, bottom)[i] - at(left, bottom)[i] - at(right, top)[i] + at(left, top)[i]) / count)
                        << (16 - 8 * i);
            out[usize(r) * usize(w) + usize(c)] = mean;
        }
    }
}

TEST_F(Pixels, AlphaBlendRoundsDown)
{
    EXPECT_EQ(AlphaBlendPixel(0xFF0000, 0x00FF00, 128), 0x807F00u);
    EXPECT_EQ(AlphaBlendPixel(0xFF123456, 0x00ABCDEF, 255), 0x123456u);
    EXPECT_EQ(AlphaBlendPixel(0x123456, 0xFFABCDEF, 0), 0xABCDEFu);
}

TEST_F(Pixels, ARowBlendedWithOneAlphaGivesThePixelsOfTheDefinition)
{
    // Every alpha over rows of random pixels, the extremes of each channel among them, and a row of odd length.
    std::mt19937 random(8);
    std::vector<u32> from(37), under(37);
    for (u32& pixel : from)
        pixel = random();
    for (u32& pixel : under)
        pixel = random();
    from[0] = 0xFFFFFFFF;
    under[0] = 0;
    from[1] = 0;
    under[1] = 0xFFFFFFFF;
    for (u32 alpha = 0; alpha <= 255; ++alpha) {
        std::vector<u32> row = under;
        AlphaBlendRow(from.data(), row.data(), i32(row.size()), alpha);
        for (usize i = 0; i < row.size(); ++i) {
            u32 expected = 0;
            for (const int shift : {0, 8, 16})
                expected |= (Channel(from[i], shift) * alpha + Channel(under[i], shift) * (255 - alpha)) / 255 << shift;
            ASSERT_EQ(row[i], expected) << "alpha " << alpha << ", pixel " << i;
        }
    }
}

TEST_F(Pixels, EdgeBlendLeansToTheDarkerWhenTheEdgeIsDarker)
{
    EXPECT_EQ(EdgeBlendPixel(0x000000, 0xFFFFFF), 0x7F7F7Fu);
    EXPECT_EQ(EdgeBlendPixel(0xFFFFFF, 0x000000), 0x808080u);
}

TEST_F(Pixels, RectanglesExcludeTheirRightAndBottomEdges)
{
    const Rect rect{10, 20, 5, 5};
    EXPECT_TRUE(rect.Contains(10, 20));
    EXPECT_FALSE(rect.Contains(15, 20));
    EXPECT_FALSE(rect.Contains(10, 25));
    EXPECT_TRUE(RectContainsRect(rect, {10, 20, 5, 5}));
    EXPECT_FALSE(RectContainsRect(rect, {11, 20, 5, 5}));
    // Sums that a 16-bit rectangle would overflow.
    EXPECT_FALSE(RectContainsRect({0, 0, 0xFFFF, 10}, {0xFFFF, 0, 0xFFFF, 1}));
}

TEST_F(Pixels, ComposingKeepsTheKeyColourOutUnlessPixelsCarryAlpha)
{
    PixelImage buffer = Image(4, 4, 0x11000000 | 0x123456);
    const PixelImage key = Image(2, 2, KeyColour | 0xFF000000);
    ComposeImage(key.View(), Composition{}, buffer.View(), 1, 1);
    EXPECT_EQ(buffer.View().At(1, 1), 0x11123456u);

    ComposeImage(key.View(), Composition{.perPixelAlpha = true}, buffer.View(), 1, 1);
    EXPECT_EQ(buffer.View().At(1, 1), 0x11000000 | KeyColour) << "the alpha byte of the buffer stays";
    EXPECT_EQ(buffer.View().At(0, 0), 0x11123456u);
}

TEST_F(Pixels, PerPixelAlphaIsScaledByTheLayerAlpha)
{
    PixelImage buffer = Image(1, 1, 0x000000);
    const PixelImage pixel = Image(1, 1, 0xC8FFFFFF);  // Alpha 200.
    ComposeImage(pixel.View(), Composition{.perPixelAlpha = true, .alphaEnabled = true, .alpha = 229}, buffer.View(), 0,
                 0);
    EXPECT_EQ(buffer.View().At(0, 0), 0xB3B3B3u) << "weight 200 x 229 / 255 = 179";
}

TEST_F(Pixels, CopiesAndComposingClipToBothBuffers)
{
    PixelImage buffer = Image(4, 3, 0);
    PixelImage patch = Image(3, 3, 0);
    for (i32 i = 0; i < 9; ++i)
        patch.View().At(i % 3, i / 3) = u32(i + 1);
    PutBufferRect(patch.View(), buffer.View(), -1, -2);
    EXPECT_EQ(buffer.View().At(0, 0), 8u);
    EXPECT_EQ(buffer.View().At(1, 0), 9u);
    EXPECT_EQ(buffer.View().At(2, 0), 0u);
    EXPECT_EQ(buffer.View().At(0, 1), 0u);

    ComposeImage(patch.View(), Composition{.keyEnabled = false}, buffer.View(), 2, 2);
    EXPECT_EQ(buffer.View().At(2, 2), 1u);
    EXPECT_EQ(buffer.View().At(3, 2), 2u);

    PixelImage taken = Image(3, 3, 0xAA);
    GetBufferRect(buffer.View(), 2, 1, taken.View());
    EXPECT_EQ(taken.View().At(0, 1), 1u);
    EXPECT_EQ(taken.View().At(1, 1), 2u);
    EXPECT_EQ(taken.View().At(2, 1), 0xAAu) << "what lies outside the buffer is not read";
    EXPECT_EQ(taken.View().At(0, 2), 0xAAu);
}

TEST_F(Pixels, BoxBlurAveragesTheWindowInsideTheImage)
{
    PixelImage image = Image(6, 4, 0);
    image.View().At(2, 1) = 0x00FF64;
    ASSERT_EQ(BoxBlur(image.View(), 3, 3), EFI_SUCCESS);
    EXPECT_EQ(image.View().At(1, 0), 0x002A10u) << "six pixels in its window";
    EXPECT_EQ(image.View().At(1, 1), 0x001C0Bu) << "nine pixels in its window";
}

TEST_F(Pixels, BoxBlurGivesTheMeanOfEveryWindow)
{
    std::mt19937 random(7);
    for (const auto [width, height, windowWidth, windowHeight] : {std::array{37, 23, 5, 5},
                                                                  {16, 9, 3, 3},
                                                                  {12, 7, 4, 2},
                                                                  {5, 4, 9, 11},
                                                                  {1, 30, 5, 5},
                                                                  {64, 40, 16, 8},
                                                                  {300, 6, 1, 1},
                                                                  {130, 80, 120, 90}}) {
        PixelImage image = Image(width, height, 0);
        for (u32& pixel : image.Pixels())
            pixel = u32(random());
        std::vector<u32> expected;
        ReferenceBlur(image.View(), windowWidth, windowHeight, expected);
        ASSERT_EQ(BoxBlur(image.View(), windowWidth, windowHeight), EFI_SUCCESS);
        EXPECT_TRUE(std::ranges::equal(image.Pixels(), expected))
            << width << "x" << height << " with a window of " << windowWidth << "x" << windowHeight;
    }
}

TEST_F(Pixels, BoxBlurOfARectangleLeavesTheRestOfTheBuffer)
{
    PixelImage buffer = Image(8, 8, 0);
    buffer.View().At(4, 4) = 0x900000;
    buffer.View().At(0, 0) = 0x900000;
    ASSERT_EQ(BlurBufferRect(buffer.View(), {3, 3, 3, 3}), EFI_SUCCESS);
    EXPECT_EQ(buffer.View().At(4, 4), 0x100000u);
    EXPECT_EQ(buffer.View().At(3, 3), 0x240000u) << "four pixels of its window lie inside the rectangle";
    EXPECT_EQ(buffer.View().At(0, 0), 0x900000u);
}

TEST_F(Pixels, FailedBlurLeavesTheImage)
{
    PixelImage image = Image(4, 4, 0);
    image.View().At(1, 1) = 0xFFFFFF;
    machine_.Pool().FailNext(1);
    EXPECT_EQ(BoxBlur(image.View(), 3, 3), EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(image.View().At(1, 1), 0xFFFFFFu);
    EXPECT_EQ(image.View().At(0, 0), 0u);
}

TEST_F(Pixels, SmoothingDarkensTheBorderOfTheOpaquePart)
{
    PixelImage image = Image(5, 5, KeyColour);
    for (i32 y = 1; y <= 3; ++y)
        for (i32 x = 1; x <= 3; ++x)
            image.View().At(x, y) = 0xFFFFFFFF;
    ASSERT_EQ(SmoothImageEdges(image.View()), EFI_SUCCESS);
    // Four opaque neighbours and five transparent ones, which add a fifth of 0xFE each.
    EXPECT_EQ(image.View().At(1, 1), 0xFF8D8D8Du);
    EXPECT_EQ(image.View().At(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(image.View().At(0, 0), KeyColour);

    PixelImage transparent = Image(3, 3, KeyColour);
    ASSERT_EQ(SmoothImageEdges(transparent.View()), EFI_SUCCESS);
    EXPECT_TRUE(std::ranges::all_of(transparent.Pixels(), [](u32 pixel) { return pixel == KeyColour; }));
}

TEST_F(Pixels, ImagesThatAreNotThereCannotBeLoaded)
{
    EXPECT_FALSE(LoadImageByGuid("5A17E0C5-5D9B-4D36-9A83-1F0E4E4C2B10"_guid).has_value());
}

}  // namespace
