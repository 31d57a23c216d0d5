#include <gtest/gtest.h>

#include "render/images/GifAnimation.h"
#include "render/images/ImageDecoder.h"
#include "tests/firmware/Machine.h"
#include "tests/render/images/ImageFixtures.h"

using namespace std::chrono_literals;

namespace {

// A POST screen that keeps what it was asked to draw.
class RecordingScreen final : public AnimationScreen {
public:
    bool ShowsLogo() override { return logoUp; }
    bool SetupRequested() override { return setupRequested; }
    void DrawFrame(const GifAnimation& animation, const FrameRect& changed) override
    {
        Draw draw{changed, {}};
        draw.canvas.width = animation.Canvas().width;
        draw.canvas.height = animation.Canvas().height;
        draw.canvas.owned = *PoolArray<BltPixel>::CopyOf(animation.Canvas().Pixels());
        draws.push_back(std::move(draw));
    }
    void ClearLogoScreen() override { ++clears; }

    struct Draw {
        FrameRect changed;
        BltImage canvas;
    };
    bool logoUp = true;
    bool setupRequested = false;
    std::vector<Draw> draws;
    int clears = 0;
};

class GifAnimations : public testing::Test {
protected:
    GifAnimations() { machine_.Attach(); }
    ~GifAnimations() override
    {
        StopGifAnimations();
        screen_.draws.clear();
    }

    // Converts a fixture as the POST logo does, into pool memory that an animation can take over.
    void Convert(const char* name)
    {
        gif_ = *Buffer::CopyOf(ReadFixture(name));
        animated_ = false;
        ASSERT_EQ(ConvertImageToBlt(gif_.AsBytes(), image_, &animated_), EFI_SUCCESS);
    }

    Machine machine_;
    RecordingScreen screen_;
    Buffer gif_;
    BltImage image_;
    bool animated_ = false;
};

TEST_F(GifAnimations, ShowTwoFramesAtOnceThenEachAfterItsDelayAndStartOverAfterTheLast)
{
    Convert("gif-animated.gif");
    EXPECT_TRUE(animated_);
    EXPECT_EQ(LargestDifference(image_, ReadExpectedPixels("gif-animated-frame2.gif")), 0);
    ASSERT_TRUE(StartGifAnimation(screen_, {8, 0, 0}, image_, gif_));
    EXPECT_TRUE(image_.owned.empty());  // Both belong to the animation now.
    EXPECT_TRUE(gif_.empty());
    EXPECT_EQ(RunningGifAnimationCount(), 1u);

    // The second frame's delay of 30 ms is raised to 100 ms.
    machine_.Advance(99ms);
    EXPECT_TRUE(screen_.draws.empty());
    machine_.Advance(1ms);
    ASSERT_EQ(screen_.draws.size(), 1u);
    EXPECT_EQ(LargestDifference(screen_.draws[0].canvas, ReadExpectedPixels("gif-animated-frame3.gif")), 0);
    const FrameRect third = screen_.draws[0].changed;
    EXPECT_FALSE(third.Empty());
    EXPECT_LE(third.left + third.width, 16u);
    EXPECT_LE(third.top + third.height, 12u);
    EXPECT_NE(third, (FrameRect{0, 0, 16, 12}));  // Only what changed, not the whole canvas.

    // After the third frame's 300 ms the file ends: nothing changes, and the first frame follows at once.
    machine_.Advance(300ms);
    ASSERT_EQ(screen_.draws.size(), 3u);
    EXPECT_TRUE(screen_.draws[1].changed.Empty());
    EXPECT_EQ(screen_.draws[2].changed, (FrameRect{0, 0, 16, 12}));
    EXPECT_EQ(LargestDifference(screen_.draws[2].canvas, ReadExpectedPixels("gif-animated-frame1.gif")), 0);

    // Once the logo screen is gone, the next tick clears it and frees the animation.
    screen_.logoUp = false;
    machine_.Advance(200ms);
    EXPECT_EQ(screen_.clears, 1);
    EXPECT_EQ(screen_.draws.size(), 3u);
    EXPECT_EQ(RunningGifAnimationCount(), 0u);
}

TEST_F(GifAnimations, FramesWithoutDelaysAreOneStillImage)
{
    Convert("gif-undelayed.gif");
    EXPECT_FALSE(animated_);
    EXPECT_EQ(LargestDifference(image_, ReadExpectedPixels("gif-undelayed.gif")), 0);
    EXPECT_FALSE(StartGifAnimation(screen_, {8, 0, 0}, image_, gif_));
    EXPECT_FALSE(image_.owned.empty());  // Still the caller's.
    EXPECT_EQ(RunningGifAnimationCount(), 0u);
}

TEST_F(GifAnimations, OnlyTheImageOfTheLastConversionIsTakenOver)
{
    Convert("gif-animated.gif");
    BltImage other;
    ASSERT_EQ(PrepareBltImage(other, 16, 12), EFI_SUCCESS);
    EXPECT_FALSE(StartGifAnimation(screen_, {8, 0, 0}, other, gif_));
    EXPECT_FALSE(other.owned.empty());
    EXPECT_FALSE(gif_.empty());
    // Nor twice.
    EXPECT_FALSE(StartGifAnimation(screen_, {8, 0, 0}, image_, gif_));
    EXPECT_EQ(RunningGifAnimationCount(), 0u);
}

TEST_F(GifAnimations, ASetupRequestBeforeTheStartClearsTheLogoInstead)
{
    Convert("gif-animated.gif");
    screen_.setupRequested = true;
    EXPECT_TRUE(StartGifAnimation(screen_, {8, 0, 0}, image_, gif_));
    EXPECT_EQ(screen_.clears, 1);
    EXPECT_EQ(RunningGifAnimationCount(), 0u);
    machine_.Advance(1s);
    EXPECT_TRUE(screen_.draws.empty());
}

TEST_F(GifAnimations, AFrameThatFailsStopsTheAnimationWhereItWas)
{
    auto data = ReadFixture("gif-animated.gif");
    data.resize(data.size() - 30);  // Inside the third frame.
    gif_ = *Buffer::CopyOf(data);
    ASSERT_EQ(ConvertImageToBlt(gif_.AsBytes(), image_, &animated_), EFI_SUCCESS);
    ASSERT_TRUE(StartGifAnimation(screen_, {0, 10, 20}, image_, gif_));
    machine_.Advance(1s);
    EXPECT_TRUE(screen_.draws.empty());
    EXPECT_EQ(RunningGifAnimationCount(), 1u);  // Listed, so that clearing the logo still frees it.
}

}  // namespace
