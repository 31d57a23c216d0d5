#include <vector>

#include "tests/ui/widgets/WidgetFixture.h"
#include "ui/widgets/ScrollBar.h"

namespace {

// A bar at (500, 100), 300 pixels high, over a list of 40 rows.
class ScrollBar : public WidgetFixture {
protected:
    ScrollBar()
    {
        auto created = ScrollBarControl::Create();
        EXPECT_TRUE(created.has_value());
        bar = std::move(*created);
        EXPECT_EQ(bar->Initialize(nullptr), EFI_SUCCESS);
        bar->SetCallback([this](ScrollBarControl&, const ScrollReport& report) { reports.push_back(report); });
        bar->SetPosition(500, 100);
        bar->SetDimensions(20, 300);
        Show(0, 9, 40);
    }

    void Show(i16 first, i16 last, i16 total)
    {
        bar->firstVisible = first;
        bar->lastVisible = last;
        bar->total = total;
        EXPECT_EQ(bar->Draw(), EFI_SUCCESS);
    }

    std::unique_ptr<ScrollBarControl> bar;
    std::vector<ScrollReport> reports;
};

TEST_F(ScrollBar, PlacesItsTrackBetweenTheArrowsWhicheverIsSetFirst)
{
    const u16 arrow = bar->ArrowHeight();
    ASSERT_GT(arrow, 0);
    EXPECT_EQ(bar->TrackTop(), 100 + arrow);
    EXPECT_EQ(bar->TrackLength(), 300 - 2 * arrow);
    EXPECT_EQ(bar->TrackBottom(), 100 + arrow + 300 - 2 * arrow - 1);
    EXPECT_EQ(bar->DownButton().y, 100 + 300 - arrow);

    auto other = ScrollBarControl::Create();
    ASSERT_TRUE(other);
    ASSERT_EQ((*other)->Initialize(nullptr), EFI_SUCCESS);
    (*other)->SetDimensions(20, 300);
    (*other)->SetPosition(500, 100);
    EXPECT_EQ((*other)->TrackTop(), bar->TrackTop());
    EXPECT_EQ((*other)->TrackBottom(), bar->TrackBottom());
    EXPECT_EQ((*other)->DownButton().y, bar->DownButton().y);
    EXPECT_EQ((*other)->DownButton().x, bar->DownButton().x);
}

TEST_F(ScrollBar, TheThumbStandsForTheVisibleRows)
{
    const i32 length = bar->TrackLength();
    EXPECT_EQ(bar->Thumb().height, 10 * length / 40);
    EXPECT_EQ(bar->Thumb().y, bar->TrackTop());
    Show(30, 39, 40);
    EXPECT_EQ(bar->Thumb().y, 30 * length / 40 + bar->TrackTop());
    // Numbers that no list should give still leave a thumb inside the track.
    for (const auto& [first, last, total] : {std::tuple{0, 0, 0}, {-3, 5, 4}, {2, 1, 10}, {0, 99, 10}}) {
        Show(i16(first), i16(last), i16(total));
        const Rect thumb = bar->Thumb();
        EXPECT_GT(thumb.height, 0) << first << " " << last << " " << total;
        EXPECT_GE(thumb.y, bar->TrackTop());
        EXPECT_LE(thumb.y + thumb.height, bar->TrackTop() + length);
    }
}

TEST_F(ScrollBar, AClickInTheTrackPagesTowardsIt)
{
    const i32 below = bar->Thumb().y + bar->Thumb().height + 10;
    EXPECT_EQ(bar->HandleAction(ClickAt(505, u32(below))), EFI_SUCCESS);
    // On the thumb at the top: nothing lies above it.
    bar->HandleAction(ClickAt(505, u32(bar->TrackTop() + 1)));
    Show(20, 29, 40);
    EXPECT_EQ(bar->HandleAction(ClickAt(505, u32(bar->TrackTop() + 5))), EFI_SUCCESS);
    EXPECT_EQ(reports,
              (std::vector<ScrollReport>{{ScrollCode::Down, u16(below - bar->TrackTop())}, {ScrollCode::Up, 5}}));
    EXPECT_FALSE(bar->Dragging());
}

TEST_F(ScrollBar, APressOnTheTrackStartsNoDrag)
{
    const u32 below = u32(bar->Thumb().y + bar->Thumb().height + 20);
    bar->HandleAction(HeldAt(505, below));
    bar->HandleAction(HeldAt(505, below + 30));
    EXPECT_FALSE(bar->Dragging());
    EXPECT_TRUE(reports.empty());
}

TEST_F(ScrollBar, DraggingTheThumbReportsWhereItGoes)
{
    const i32 top = bar->TrackTop();
    const i32 height = bar->Thumb().height;
    const i32 grab = 4;
    bar->HandleAction(HeldAt(505, u32(top + grab)));
    ASSERT_TRUE(bar->Dragging());
    EXPECT_TRUE(bar->PointerOverThumb());
    bar->HandleAction(HeldAt(505, u32(top + grab + 20)));
    bar->HandleAction(HeldAt(505, u32(top + grab + 20)));  // The same row: nothing.
    bar->HandleAction(HeldAt(505, 1000));                  // Past the bottom.
    bar->HandleAction(HeldAt(505, u32(top + grab + 30)));
    EXPECT_EQ(reports, (std::vector<ScrollReport>{{ScrollCode::Down, u16(20 + height)},
                                                  {ScrollCode::AtEnd, u16(bar->TrackLength() - 2)},
                                                  {ScrollCode::Up, 30}}));
    bar->HandleAction(Pointer(505, u32(top + 40), PointerEvent::Released));
    EXPECT_FALSE(bar->Dragging());
}

TEST_F(ScrollBar, TheArrowsReportTheirPressAndKeysReachOnlyThem)
{
    const ButtonControl& up = bar->UpButton();
    const ButtonControl& down = bar->DownButton();
    EXPECT_EQ(bar->HandleAction(ClickAt(up.x + 1u, up.y + 1u)), EFI_SUCCESS);
    EXPECT_EQ(bar->HandleAction(ClickAt(down.x + 1u, down.y + 1u)), EFI_SUCCESS);
    EXPECT_EQ(bar->HandleAction(Key(ScanCode::Down)), EFI_UNSUPPORTED);
    EXPECT_EQ(bar->HandleAction(Enter()), EFI_UNSUPPORTED);
    bar->UpButton().SetFocus(true);
    EXPECT_EQ(bar->HandleAction(Enter()), EFI_SUCCESS);
    EXPECT_EQ(reports,
              (std::vector<ScrollReport>{{ScrollCode::ArrowUp}, {ScrollCode::ArrowDown}, {ScrollCode::ArrowUp}}));
}

TEST_F(ScrollBar, DrawsItsTrackAndThumbFromTheThemesTiles)
{
    FlushLayers();
    const Rect thumb = bar->Thumb();
    const u32 onThumb = Composed(thumb.x + thumb.width / 2, thumb.y + thumb.height / 2);
    const u32 onTrack = Composed(thumb.x + thumb.width / 2, thumb.y + thumb.height + 20);
    EXPECT_EQ(onThumb, 0x1897A3u);
    EXPECT_NE(onTrack, onThumb);
    bar->HandleAction(MovedTo(u32(thumb.x + 1), u32(thumb.y + 5)));
    ASSERT_TRUE(bar->PointerOverThumb());
    bar->Draw();
    FlushLayers();
    EXPECT_NE(Composed(thumb.x + thumb.width / 2, thumb.y + thumb.height / 2), onThumb) << "highlighted";
}

TEST_F(ScrollBar, StandsInTheMiddleOfTheLaneThatTheLayoutGivesIt)
{
    constexpr u32 ThumbColour = 0x1897A3;
    const u16 lane = Graphics()->layout->popup.scrollBarWidth;
    bar->SetDimensions(lane, 300);
    Show(0, 9, 40);
    FlushLayers();
    const Rect thumb = bar->Thumb();
    const i32 middle = thumb.y + thumb.height / 2;
    EXPECT_EQ(Composed(bar->x + lane / 2, middle), ThumbColour);
    EXPECT_NE(Composed(bar->x + 1, middle), ThumbColour);
    EXPECT_NE(Composed(bar->x + lane - 2, middle), ThumbColour);
    EXPECT_LE(std::abs(2 * bar->UpButton().x + bar->UpButton().width - (2 * bar->x + lane)), 2) << "the arrow above it";
    EXPECT_EQ(thumb.width, lane) << "a press anywhere across the lane takes the thumb";
}

}  // namespace
