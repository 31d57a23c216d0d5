/*
 * Checks the tile rectangles that SelectEasyPageLayout returns for a screen size, with and without
 * the CPU OC tile on offer. A test first writes the offer to the EzConfigData variable and then
 * selects a layout, because the places are adjusted at selection. The adjusted layouts outlive a
 * test, so the fixture resets them at both ends.
 */
#include <gtest/gtest.h>

#include "easymode/BoardSettings.h"
#include "easymode/EasyPageLayout.h"
#include "tests/firmware/Machine.h"

namespace {

using hosted::Machine;

struct Layouts : ::testing::Test {
    Machine machine;

    Layouts()
    {
        machine.Attach();
        ResetEasyPageLayouts();
    }
    ~Layouts() override { ResetEasyPageLayouts(); }

    void OfferCpuOc(bool offered)
    {
        // The first byte carries the offer; the other four are left at zero.
        const std::array<u8, 5> data{static_cast<u8>(offered ? 1 : 0)};
        machine.Nvram().Write(u"EzConfigData", SetupVariableGuid, VariableAttributes::StoredForAll, data);
    }
};

TEST_F(Layouts, WithTheCpuOcTileTheStoredPlacesStand)
{
    OfferCpuOc(true);
    const EasyPageLayout& small = SelectEasyPageLayout(1024, 768);
    EXPECT_EQ(small.Tile(TileCode::Fan), (TileRect{506, 349, 234, 407}));
    EXPECT_EQ(small.Tile(TileCode::Tools), (TileRect{746, 606, 266, 150}));
    EXPECT_EQ(small.Tile(TileCode::CpuOc), (TileRect{506, 193, 234, 150}));
    EXPECT_TRUE(small.adjusted);
}

TEST_F(Layouts, WithoutTheCpuOcTileTheFanTileMovesUpAndTheToolsGoUnderIt)
{
    OfferCpuOc(false);
    const EasyPageLayout& small = SelectEasyPageLayout(1024, 768);
    // The fan tile takes the absent tile's top, 193, and keeps its height, so it ends at 600. The
    // tools start 6 below it at the fan's width, and both columns end at 756.
    EXPECT_EQ(small.Tile(TileCode::Fan), (TileRect{506, 193, 234, 407}));
    EXPECT_EQ(small.Tile(TileCode::BootPriority), (TileRect{746, 193, 266, 563}));
    EXPECT_EQ(small.Tile(TileCode::Tools), (TileRect{506, 606, 234, 150}));
    const EasyPageLayout& wide = SelectEasyPageLayout(1920, 1080);
    EXPECT_EQ(wide.Tile(TileCode::Fan), (TileRect{915, 273, 444, 581}));
    EXPECT_EQ(wide.Tile(TileCode::Tools), (TileRect{915, 863, 444, 202}));
}

TEST_F(Layouts, TheAdjustmentIsMadeOnceAndLastsUntilTheNextReset)
{
    OfferCpuOc(false);
    static_cast<void>(SelectEasyPageLayout(1024, 768));
    // This offer comes too late: the first selection has already moved the fan tile, which stays
    // at 193 instead of its stored 349.
    OfferCpuOc(true);
    EXPECT_EQ(SelectEasyPageLayout(1024, 768).Tile(TileCode::Fan), (TileRect{506, 193, 234, 407}));
}

TEST_F(Layouts, EachScreenGetsItsRecord)
{
    OfferCpuOc(true);
    struct Case {
        u32 width;
        u32 height;
        EasyLayoutSize size;
    };
    // Here 1920x1200 still gets the record made for a height of 1080, while 1600x900 falls back to
    // the small one.
    for (const Case& screen : {Case{1024, 768, EasyLayoutSize::Small}, Case{1920, 1080, EasyLayoutSize::Wide},
                               Case{1920, 1200, EasyLayoutSize::Wide}, Case{1280, 1024, EasyLayoutSize::Small},
                               Case{1600, 900, EasyLayoutSize::Small}}) {
        const EasyPageLayout& layout = SelectEasyPageLayout(screen.width, screen.height);
        EXPECT_EQ(layout.size, screen.size) << screen.width << "x" << screen.height;
        EXPECT_EQ(layout.screenHeight, screen.size == EasyLayoutSize::Wide ? 1080u : 768u);
    }
}

TEST_F(Layouts, AnotherResolutionFollowsTheBoardsFeaturesLikeTheSmallScreen)
{
    // The stored places would leave the fan tile under the room of a CPU EZ OC tile that is not there.
    OfferCpuOc(false);
    EXPECT_EQ(SelectEasyPageLayout(1280, 1024).Tile(TileCode::Fan), (TileRect{506, 193, 234, 407}));
}

}  // namespace
