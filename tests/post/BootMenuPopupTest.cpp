/*
 * Drives the boot menu popup with key presses on a hosted screen and checks what it leaves behind:
 * the selection in BootMenu(), the setup request in Post(), or a reset of the machine. Most tests
 * fill the names, open the popup through Run or Open and press keys until it finishes. Others read
 * the screen's pixels, or initialize a BootMenuPopup without showing it to look at its layout.
 */
#include "core/support/Format.h"
#include "core/support/PostState.h"
#include "post/BootMenuPopup.h"
#include "post/BootMenuState.h"
#include "render/GraphicsContext.h"
#include "tests/ui/dialogs/DialogFixture.h"

namespace {

namespace k = hosted::keys;

// The boot menu's entries as the boot-menu flow leaves them, on the setup screen that the dialogs run on.
class BootMenuPopupTest : public DialogFixture {
protected:
    // BootMenu() and Post() outlive a test, so they are cleared on both sides to keep one test's
    // choice out of the next.
    BootMenuPopupTest() { BootMenu() = {}; }
    ~BootMenuPopupTest() override
    {
        BootMenu() = {};
        Post().setupRequested = false;
    }

    void Entries(usize count)
    {
        for (usize i = 0; i < count; ++i)
            BootMenu().names.push_back(FormatString(u"Disk %d", i));
    }

    // The keys must end with one that closes the popup, since it has to be finished afterwards.
    void Run(std::initializer_list<hosted::Key> keys)
    {
        Open([] { ShowBootMenuPopup(); });
        EXPECT_FALSE(Finished());
        Press(keys);
        EXPECT_TRUE(Finished());
    }
};

TEST_F(BootMenuPopupTest, TheChoiceIsTheRowsBootMenuIndexPastHiddenEntries)
{
    BootMenu().names = {String(u"Disk 0"), std::nullopt, String(u"Disk 2"), String(u"Disk 3")};
    Run({k::Down, k::Down, k::Enter});
    // The hidden entry gets no row, so two steps down reach the third row, Disk 3, whose index in
    // the names is 3 and not 2.
    EXPECT_EQ(BootMenu().selection, 3);
    EXPECT_FALSE(Post().setupRequested);
    // The menu comes back when the boot returns.
    Run({k::Enter});
    EXPECT_EQ(BootMenu().selection, 0);
}

TEST_F(BootMenuPopupTest, TabReachesTheButtons)
{
    Entries(2);
    Run({k::Tab, k::Enter});
    EXPECT_TRUE(Post().setupRequested) << "Enter Setup";
    EXPECT_EQ(BootMenu().selection, NoBootMenuSelection);

    // Cleared by hand, so that a request seen after the second run can only be that run's own.
    Post().setupRequested = false;
    Run({k::Tab, k::Tab, k::Enter});
    EXPECT_FALSE(Post().setupRequested) << "Boot Default";
    EXPECT_EQ(BootMenu().selection, NoBootMenuSelection) << "no choice: the boot order goes on";

    Run({k::Escape});
    EXPECT_EQ(BootMenu().selection, NoBootMenuSelection);
}

TEST_F(BootMenuPopupTest, ItsClockRunsAndTakesNoKeys)
{
    Entries(2);
    const Rect place = Graphics()->layout->bootMenu.clock;
    const auto clockArea = [&] {
        std::vector<u32> pixels;
        for (i32 y = place.y; y < place.y + place.height; ++y)
            for (i32 x = place.x; x < place.x + place.width; ++x)
                pixels.push_back(Shown(u32(x), u32(y)));
        return pixels;
    };
    const std::vector<u32> before = clockArea();
    Open([] { ShowBootMenuPopup(); });
    const std::vector<u32> shown = clockArea();
    EXPECT_NE(shown, before) << "the clock is drawn";
    // Two seconds, so that the seconds shown must change wherever in a second the popup opened.
    machine_.Advance(std::chrono::seconds(2));
    EXPECT_NE(clockArea(), shown) << "its seconds go on";
    // Enter still chooses from the list: the clock opens no dialog.
    Press({k::Enter});
    EXPECT_TRUE(Finished());
    EXPECT_EQ(BootMenu().selection, 0);
}

// The theme's button face (assets/theme/button.svg): dark teal at rest, the focus fill when Tab reaches a button.
TEST_F(BootMenuPopupTest, ItsButtonsWearTheThemesFaceAndFocusFill)
{
    constexpr u32 RestingFace = 0x122730;
    constexpr u32 FocusedFace = 0x14778A;
    const auto count = [&](u32 colour) {
        usize found = 0;
        for (u32 y = 0; y < machine_.Screen().Height(); ++y)
            for (u32 x = 0; x < machine_.Screen().Width(); ++x)
                found += Shown(x, y) == colour;
        return found;
    };
    Entries(2);
    Open([] { ShowBootMenuPopup(); });
    const usize resting = count(RestingFace);
    EXPECT_GT(resting, 0u);
    EXPECT_EQ(count(FocusedFace), 0u);
    Press({k::Tab});
    EXPECT_GT(count(FocusedFace), 0u) << "Enter Setup has the focus";
    // Only fewer, not none: the second button still rests while the first has the focus.
    EXPECT_LT(count(RestingFace), resting);
    Press({k::Escape});
}

TEST_F(BootMenuPopupTest, SixteenEntriesShowFifteenRowsAndAScrollBar)
{
    Entries(16);
    BootMenuPopup popup;
    ASSERT_EQ(popup.Initialize(), EFI_SUCCESS);
    EXPECT_EQ(popup.visibleRows, 15);
    EXPECT_TRUE(popup.scrollShown);
    EXPECT_NE(popup.ScrollBar(), nullptr);
    Entries(0);
    // Drops one of the 16 names, leaving exactly as many as there are rows, the largest list that
    // needs no scroll bar.
    BootMenu().names.resize(15);
    BootMenuPopup fifteen;
    ASSERT_EQ(fifteen.Initialize(), EFI_SUCCESS);
    EXPECT_FALSE(fifteen.scrollShown);
    // The first popup keeps the width it worked out in Initialize, although the list has shrunk
    // since.
    EXPECT_EQ(popup.width - fifteen.width, 24) << "room for the scroll bar";
}

TEST_F(BootMenuPopupTest, WithNothingToBootItSaysSoAndRebootsOnItsSecondButton)
{
    BootMenuPopup popup;
    ASSERT_EQ(popup.Initialize(), EFI_SUCCESS);
    EXPECT_TRUE(popup.Empty());
    EXPECT_EQ(popup.title, u"Information");
    EXPECT_EQ(String(popup.SecondButton().Text()), u"Reboot");
    Open([] { ShowBootMenuPopup(); });
    // Two tabs reach the second button, as with a filled list, but here it resets the machine
    // instead of going on with the boot order.
    Press({k::Tab, k::Tab, k::Enter});
    EXPECT_TRUE(machine_.WasReset());
    EXPECT_EQ(machine_.Reset()->type, ResetType::Cold);
}

}  // namespace
