#include "tests/ui/widgets/WidgetFixture.h"
#include "ui/widgets/ProgressBar.h"

namespace {

constexpr u32 Filled = 0x14778A;
constexpr u32 Empty = 0x343434;

class ProgressBar : public WidgetFixture {
protected:
    std::unique_ptr<ProgressBarControl> Make(u16 width, u16 height)
    {
        auto bar = TryMake<ProgressBarControl>();
        EXPECT_TRUE(bar.has_value());
        EXPECT_EQ((*bar)->Initialize(nullptr), EFI_SUCCESS);
        (*bar)->SetPosition(100, 200);
        (*bar)->SetDimensions(width, height);
        return std::move(*bar);
    }

    // The first column that is not filled, along row 0, which no sheen touches.
    static i32 FilledColumns(ProgressBarControl& bar)
    {
        const Surface pixels = bar.GetLayer()->Pixels();
        i32 column = 0;
        while (column < pixels.width && (pixels.At(column, 0) & ColourMask) == Filled)
            ++column;
        return column;
    }
};

TEST_F(ProgressBar, FillsInProportionAndHoldsDoneToTotal)
{
    const struct {
        u32 total, done;
        i32 filled;
    } cases[] = {{3, 1, 100}, {3, 2, 200}, {10, 25, 300}, {4000000000u, 3000000000u, 225}, {0, 0, 0}};
    for (const auto& step : cases) {
        auto bar = Make(300, 20);
        ASSERT_EQ(bar->SetProgress(step.total, step.done), EFI_SUCCESS);
        ASSERT_EQ(bar->Draw(), EFI_SUCCESS);
        EXPECT_EQ(FilledColumns(*bar), step.filled) << step.total << " " << step.done;
        EXPECT_LE(bar->Done(), bar->Total());
        if (step.filled < 300)
            EXPECT_EQ(bar->GetLayer()->Pixels().At(299, 0) & ColourMask, Empty);
    }
}

TEST_F(ProgressBar, RepaintsOnlyWhenItsNumbersChange)
{
    auto bar = Make(200, 20);
    bar->SetProgress(10, 5);
    ASSERT_EQ(bar->Draw(), EFI_SUCCESS);
    FlushLayers();
    bar->GetLayer()->Pixels().At(0, 0) = 0;  // A repaint would put the fill back.
    bar->SetProgress(10, 5);
    EXPECT_TRUE(bar->drawn);
    EXPECT_EQ(bar->Draw(), EFI_SUCCESS);
    EXPECT_TRUE(bar->GetLayer()->dirty);
    bar->drawn = false;
    EXPECT_EQ(bar->Draw(), EFI_ABORTED) << "asked to repaint with the numbers of the last repaint";
    EXPECT_EQ(bar->GetLayer()->Pixels().At(0, 0), 0u);
    bar->SetProgress(10, 6);
    EXPECT_EQ(bar->Draw(), EFI_SUCCESS);
    EXPECT_EQ(FilledColumns(*bar), 120);
}

TEST_F(ProgressBar, TheSheenGrowsDownTheFilledPart)
{
    const auto row = [](ProgressBarControl& bar, i32 y) { return bar.GetLayer()->Pixels().At(0, y) & ColourMask; };
    auto tall = Make(100, 40);  // Bands of 4 rows.
    tall->SetProgress(1, 1);
    ASSERT_EQ(tall->Draw(), EFI_SUCCESS);
    EXPECT_EQ(row(*tall, 4), Filled);
    EXPECT_EQ(row(*tall, 5), AlphaBlendPixel(0xAAAAAA, Filled, 5));
    EXPECT_EQ(row(*tall, 37), AlphaBlendPixel(0xAAAAAA, Filled, 150));

    auto thin = Make(100, 8);  // No bands: every row below the first takes the most.
    thin->SetProgress(1, 1);
    ASSERT_EQ(thin->Draw(), EFI_SUCCESS);
    EXPECT_EQ(row(*thin, 0), Filled);
    for (i32 y = 1; y < 8; ++y)
        EXPECT_EQ(row(*thin, y), AlphaBlendPixel(0xAAAAAA, Filled, 150)) << y;
}

TEST_F(ProgressBar, ThePercentageIsCutNotRounded)
{
    // The columns from..to of a bar at done / total: where the percentage stands, clear of the fill's edge.
    const auto columns = [&](u32 total, u32 done, i32 from, i32 to) {
        auto bar = Make(300, 20);
        bar->SetProgress(total, done);
        EXPECT_EQ(bar->Draw(), EFI_SUCCESS);
        std::vector<u32> pixels;
        for (i32 y = 0; y < 20; ++y)
            for (i32 x = from; x < to; ++x)
                pixels.push_back(bar->GetLayer()->Pixels().At(x, y) & ColourMask);
        return pixels;
    };
    EXPECT_EQ(columns(3, 1, 101, 300), columns(100, 33, 101, 300)) << "1 of 3 is 33%";
    EXPECT_NE(columns(3, 1, 101, 300), columns(100, 34, 101, 300));
    EXPECT_EQ(columns(3, 2, 0, 198), columns(100, 66, 0, 198)) << "2 of 3 is 66%, not 67%";
    EXPECT_NE(columns(3, 2, 0, 198), columns(100, 67, 0, 198));
}

}  // namespace
