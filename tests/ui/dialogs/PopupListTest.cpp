#include "core/support/HiiStrings.h"
#include "render/layout/LayoutTable.h"
#include "render/text/TextMeasure.h"
#include "strings/Common.h"
#include "strings/Dialogs.h"
#include "strings/PostScreen.h"
#include "tests/ui/dialogs/DialogFixture.h"
#include "ui/dialogs/PopupList.h"

namespace {

namespace k = hosted::keys;

PopupItem Item(StringId text, bool hidden = false)
{
    PopupItem item{};
    item.text = text;
    item.state = hidden ? PopupItemHidden : 0;
    return item;
}

std::vector<PopupItem> Items(usize count)
{
    return std::vector<PopupItem>(count, Item(Str::Enabled));
}

class PopupList : public DialogFixture {
protected:
    struct Outcome {
        EFI_STATUS status = EFI_NOT_STARTED;
        u16 selection = 0;
    };

    Outcome Choose(const std::vector<PopupItem>& items, u16 first, std::initializer_list<hosted::Key> keys)
    {
        Outcome outcome{.selection = first};
        Open([&] {
            outcome.status = RunPopupList(OwnStrings(), Str::Yes, items.data(), u16(items.size()), &outcome.selection);
        });
        EXPECT_FALSE(Finished());
        Press(keys);
        EXPECT_TRUE(Finished());
        return outcome;
    }

    std::unique_ptr<PopupListWindow> Window(const std::vector<PopupItem>& items)
    {
        auto window = std::make_unique<PopupListWindow>();
        EXPECT_EQ(window->Initialize(OwnStrings(), Str::Yes, items), EFI_SUCCESS);
        return window;
    }
};

TEST_F(PopupList, HiddenItemsAreLeftOutAndTheChoiceIsTheCallersIndex)
{
    const std::vector items{Item(Str::Ok, true), Item(Str::Cancel), Item(Str::Yes, true), Item(Str::No)};
    const struct {
        u16 first;
        std::initializer_list<hosted::Key> keys;
        u16 chosen;
    } cases[] = {
        {0, {k::Down, k::Enter}, 3},
        {2, {k::Enter}, 3},  // A hidden first item starts at the next one shown.
        {9, {k::Enter}, 1},  // Past the end: the first row.
        {3, {k::Up, k::Up, k::Enter}, 1},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Choose(items, c.first, c.keys);
        EXPECT_EQ(outcome.status, EFI_SUCCESS);
        EXPECT_EQ(outcome.selection, c.chosen) << c.first;
    }
    const Outcome cancelled = Choose(items, 3, {k::Down, k::Escape});
    EXPECT_EQ(cancelled.status, EFI_ABORTED);
    EXPECT_EQ(cancelled.selection, 3) << "unchanged";
}

TEST_F(PopupList, WithNothingToShowItSaysSoAndEscapeClosesIt)
{
    const std::vector items{Item(Str::Ok, true), Item(Str::Cancel, true)};
    auto window = Window({});
    EXPECT_TRUE(window->Empty());
    EXPECT_EQ(window->title, LoadHiiString(Str::Information));
    EXPECT_EQ(window->width, 2 * LayoutTable1024.popup.insetX + 8 * (34 + 4));

    const Outcome outcome = Choose(items, 0, {k::Escape});
    EXPECT_EQ(outcome.status, EFI_ABORTED);
}

TEST_F(PopupList, FifteenRowsShowWithoutAScrollBarAndMoreGetOne)
{
    auto fifteen = Window(Items(15));
    auto sixteen = Window(Items(16));
    EXPECT_FALSE(fifteen->scrollShown);
    EXPECT_EQ(fifteen->visibleRows, 15);
    EXPECT_TRUE(sixteen->scrollShown);
    EXPECT_EQ(sixteen->visibleRows, 15);
    EXPECT_EQ(sixteen->width, fifteen->width + 3 * 8);
    EXPECT_EQ(sixteen->rowWidth, fifteen->rowWidth) << "the rows leave the bar its room";
}

TEST_F(PopupList, ARowWiderThanTheLeastWidthWidensTheList)
{
    const std::vector items{Item(Str::Ok), Item(Str::TitleLine)};
    auto window = Window(items);
    const i32 text = GetStringPixelWidth(LoadHiiString(Str::TitleLine), 0, 0);
    ASSERT_GT(text / 8, 34);
    EXPECT_EQ(window->rowWidth, (text / 8 + 4) * 8);
}

TEST_F(PopupList, PagesStopAtTheEndsWhileTheScrollArrowsGoRound)
{
    auto window = Window(Items(40));
    window->selected = 30;
    EXPECT_EQ(window->HandleAction(Key(ScanCode::PageDown)), EFI_SUCCESS);
    EXPECT_EQ(window->selected, 39);
    EXPECT_EQ(window->HandleAction(Key(ScanCode::Down)), EFI_SUCCESS);
    EXPECT_EQ(window->selected, 39) << "no wrap";
    window->selected = 3;
    EXPECT_EQ(window->HandleAction(Key(ScanCode::PageUp)), EFI_SUCCESS);
    EXPECT_EQ(window->selected, 0);
    EXPECT_EQ(window->HandleAction(Key(ScanCode::Up)), EFI_SUCCESS);
    EXPECT_EQ(window->selected, 0);

    ASSERT_EQ(window->Draw(), EFI_SUCCESS);
    ASSERT_NE(window->ScrollBar(), nullptr);
    ButtonControl& up = window->ScrollBar()->UpButton();
    EXPECT_EQ(window->HandleAction(ClickAt(up.x + 1u, up.y + 1u)), EFI_SUCCESS);
    EXPECT_EQ(window->selected, 39) << "the arrow goes round to the last row";
    ASSERT_EQ(window->Draw(), EFI_SUCCESS);
    EXPECT_EQ(window->last, 39);
    EXPECT_EQ(window->first, 25);
}

TEST_F(PopupList, ThePointerSelectsARowAndAClickChoosesIt)
{
    auto window = Window(Items(5));
    std::optional<u16> chosen;
    window->SetCallback([&](ListBoxBase&, std::optional<u16> row) { chosen = row; });
    ASSERT_EQ(window->Draw(), EFI_SUCCESS);
    const u32 rowX = window->listX + 10u;
    const u32 thirdRow = window->listY + 2u * window->rowHeight + 2u;
    EXPECT_EQ(window->HandleAction(MovedTo(rowX, thirdRow)), EFI_SUCCESS);
    EXPECT_EQ(window->selected, 2);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(window->HandleAction(ClickAt(rowX, thirdRow)), EFI_SUCCESS);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(window->HandleAction(Ticks(3)), EFI_UNSUPPORTED);
}

}  // namespace
