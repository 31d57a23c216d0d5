/*
 * Checks the header over the setup pages: its tabs, back button, breadcrumb and the submenu icons.
 * The fixture publishes three chains of forms before a test starts the setup, and each chain gives
 * one tab. Tests then show a page by title, which sets the current page, draws the bar and flushes
 * the layers, and judge the result by composed pixels, by the breadcrumb text or by the
 * application's state after a click. Since a redraw can depend on what was drawn before, the order
 * of the Show calls within a test matters.
 */
#include "core/support/HiiStrings.h"
#include "render/layout/LayoutTable.h"
#include "render/text/TextMeasure.h"
#include "tests/ui/controls/SetupScreenFixture.h"
#include "ui/controls/PageHeader.h"
#include "ui/widgets/Button.h"

namespace {

constexpr Guid NetworkForms = "3C2B1A09-8F7E-4D6C-B5A4-9382716F5E4D"_guid;
constexpr Guid StorageForms = "4D3C2B1A-0F9E-4E7D-A6B5-C4D3E2F1A0B9"_guid;
constexpr Guid PowerForms = "5E4D3C2B-1A0F-4F8E-B7C6-D5E4F3A2B1C0"_guid;

class PageHeader : public SetupScreenFixture {
protected:
    PageHeader()
    {
        // The last argument is the length of the chain: "Storage" heads four pages, the later ones
        // titled "Storage 2" to "Storage 4". The order of publishing is the order of the tabs, so
        // Power stands third.
        board.Publish(ChainedForms(NetworkForms, u"Network", 2));
        board.Publish(ChainedForms(StorageForms, u"Storage", 4));
        board.Publish(ChainedForms(PowerForms, u"Power", 1));
    }

    // Opens the page as the loop does, and draws its header.
    SetupTabBarControl& Show(std::u16string_view title)
    {
        const u32 page = PageTitled(title);
        // Set before drawing, because the bar takes its chosen tab, back button and breadcrumb
        // from the current page.
        application->currentPage = page;
        SetupTabBarControl& bar = Bar(page);
        EXPECT_EQ(bar.Draw(), EFI_SUCCESS);
        FlushLayers();
        return bar;
    }

    // The focused question of each page's list is the reference that leads down: what the user chose to get there.
    void FocusTheReferences()
    {
        const SetupLists& lists = OwnSetupData().Current();
        for (u32 index = 1; index < lists.pages.size(); ++index) {
            const SetupPage page = lists.Page(index);
            FrameObject* frame = application->Page(index)->FrameOfType(FrameType::ControlList);
            // Pages without controls or without a control list have nothing to focus and are left
            // as they are.
            if (page.ControlCount() == 0 || !frame)
                continue;
            ASSERT_EQ(frame->AdoptControl(std::move(*TryMake<ControlBase>()), &page.Control(0)), EFI_SUCCESS);
            // The control just adopted is the last in the frame, hence the index one below the
            // count.
            frame->focused = frame->Count() - 1;
        }
    }

    const HeaderLayout& Metrics() const { return Graphics()->layout->header; }
};

TEST_F(PageHeader, TheBackButtonShowsAndTakesClicksOnlyOnNestedPages)
{
    Start();
    const u32 x = Metrics().backButtonX + 5u;
    const u32 y = Metrics().backButtonY + 5u;

    SetupTabBarControl& top = Show(u"Storage");
    // Taken on a top page, where the button is hidden, to serve as the reference for the two later
    // comparisons.
    const u32 background = Composed(x, y);
    EXPECT_EQ(top.HandleAction(PointerAction(x, y)), EFI_UNSUPPORTED);
    EXPECT_EQ(action->pointer.event, PointerEvent::Click) << "a hidden button is not pressed";

    SetupTabBarControl& nested = Show(u"Storage 3");
    EXPECT_NE(Composed(x, y), background) << "the arrow shows";
    EXPECT_EQ(nested.HandleAction(PointerAction(x, y)), EFI_UNSUPPORTED) << "the page takes it as Esc";
    // The bar does not go back by itself: it rewrites the click as a right click and reports it
    // unhandled, so that the action travels on to the page.
    EXPECT_EQ(action->pointer.event, PointerEvent::RightClick);

    Show(u"Power");
    EXPECT_EQ(Composed(x, y), background) << "the background is back";
}

TEST_F(PageHeader, ATabClickOpensItsPageAndTheCurrentTabStays)
{
    Start();
    SetupTabBarControl& bar = Show(u"Network 2");
    ASSERT_EQ(bar.TabCount(), 3);
    // A layout width of zero means that the tab is as wide as its picture.
    const i32 tabWidth = Graphics()->layout->firstTabRow[0].width
                             ? Graphics()->layout->firstTabRow[0].width
                             : LoadImageByGuid(Graphics()->layout->firstTabRow[0].normal)->pixels.Width();
    const u32 y = bar.y + 5u;
    application->rebuildPage = false;
    // The shown page is nested under the first tab. Clicking that tab leaves the user on "Network
    // 2" and does not return to "Network".
    EXPECT_EQ(bar.HandleAction(PointerAction(bar.x + 5u, y)), EFI_SUCCESS);
    EXPECT_EQ(application->currentPage, PageTitled(u"Network 2"));
    EXPECT_FALSE(application->rebuildPage) << "its own tab";
    // Two tab widths and five pixels from the bar's left edge lie just inside the third tab,
    // Power.
    EXPECT_EQ(bar.HandleAction(PointerAction(u32(bar.x + 2 * tabWidth + 5), y)), EFI_SUCCESS);
    EXPECT_EQ(application->currentPage, PageTitled(u"Power"));
    EXPECT_TRUE(application->rebuildPage);
}

TEST_F(PageHeader, NoTabLooksChosenWhileTheKeysAreOnTheHeader)
{
    Start();
    SetupTabBarControl& bar = Show(u"Storage");
    const LoadedImage face = *LoadImageByGuid(Graphics()->layout->firstTabRow[0].normal);
    // The chosen tab is lit from below; a tab at rest shows the background there.
    const u32 x = u32(bar.x + face.pixels.Width() + face.pixels.Width() / 2);
    const u32 y = bar.y + u32(face.pixels.Height()) - 2;
    // Read from the background layer alone and masked to its colour bits, so that it can be
    // compared with a composed pixel.
    const u32 background = Graphics()->backgroundLayer->Pixels().At(i32(x), i32(y)) & ColourMask;
    EXPECT_NE(Composed(x, y), background);
    application->activeHeaderArea = HeaderArea::Clock;
    Show(u"Storage");
    EXPECT_EQ(Composed(x, y), background);
}

TEST_F(PageHeader, TheTabsAreBuiltAgainWhenTheirNumberChanges)
{
    Start();
    SetupTabBarControl& bar = Show(u"Network");
    const i32 tabWidth = LoadImageByGuid(Graphics()->layout->firstTabRow[0].normal)->pixels.Width();
    const u32 third = u32(bar.x + 2 * tabWidth + 5);
    // Hiding the page takes its tab away; the bar learns of it when it is initialized again with
    // its own record, and goes from three tabs to two.
    OwnSetupData().Current().pages[PageTitled(u"Power")].flags |= PageFlags::Hidden;
    ASSERT_EQ(bar.Initialize(&bar.record), EFI_SUCCESS);
    ASSERT_EQ(bar.TabCount(), 2);
    Show(u"Network");
    application->rebuildPage = false;
    EXPECT_EQ(bar.HandleAction(PointerAction(third, bar.y + 5u)), EFI_UNSUPPORTED) << "no third tab is left";
    EXPECT_FALSE(application->rebuildPage);
}

TEST_F(PageHeader, ATitleWiderThanItsTabIsCutAndLeavesTheTabBeforeItAlone)
{
    // Forty wide letters are broader than a tab, so an uncut title would spill to the left over
    // Power once centred.
    const std::u16string wide(40, u'W');
    board.Publish(ChainedForms("6F5E4D3C-2B1A-4F9E-B8C7-E6F5A4B3C2D1"_guid, wide, 1));
    Start();
    const u32 wideTab = PageTitled(wide);
    const i32 tabWidth = LoadImageByGuid(Graphics()->layout->firstTabRow[0].normal)->pixels.Width();
    // The row of titles over the Power tab, just before the wide one.
    const auto powerTab = [&](const SetupTabBarControl& bar) {
        std::vector<u32> row;
        // Samples every third line of the title's height across the full width of the third tab,
        // which is enough to catch strokes that reach into it.
        for (i32 x = bar.x + 2 * tabWidth; x < bar.x + 3 * tabWidth; ++x)
            for (i32 y = Metrics().tabTitleY; y < Metrics().tabTitleY + Graphics()->fontHeight; y += 3)
                row.push_back(Composed(u32(x), u32(y)));
        return row;
    };
    SetupTabBarControl& bar = Show(u"Network");
    ASSERT_EQ(bar.TabCount(), 4);
    // Taken with the wide title in place. The title is then replaced by a short one and the tabs
    // are rebuilt; equal samples mean that the wide title had left no pixel over Power.
    const std::vector<u32> beside = powerTab(bar);

    const SetupPageRecord& page = OwnSetupData().Current().pages[wideTab];
    ASSERT_TRUE(SetStringAllLanguages(page.package, page.title, u"Wide").has_value());
    RebuildHeaderTabs();
    EXPECT_EQ(powerTab(Show(u"Network")), beside) << "a short title changes nothing beside its own tab";
}

TEST_F(PageHeader, TheBreadcrumbLeadsFromTheTabToThePage)
{
    Start();
    FocusTheReferences();
    EXPECT_EQ(BreadcrumbText(Show(u"Storage")), u"");
    // The names after the tab come from the focused references that lead down, not from the page
    // titles: three steps to the fourth page give "Deeper" three times.
    EXPECT_EQ(BreadcrumbText(Show(u"Storage 4")), u"Storage\\Deeper\\Deeper\\Deeper");
}

TEST_F(PageHeader, APageThatTheFocusedQuestionAboveDoesNotLeadToGoesByItsTitle)
{
    Start();
    FocusTheReferences();
    // As the favourites page, which its button opens: the question focused on the page above leads elsewhere.
    ControlBase* above =
        application->Page(PageTitled(u"Storage 2"))->FrameOfType(FrameType::ControlList)->FocusedControl();
    ASSERT_NE(above, nullptr);
    // Breaks the link from the second page to the third. The step from the first to the second
    // still shows its reference, and just the broken step falls back to the page title.
    above->record.refPageIndex = NoPage;
    EXPECT_EQ(BreadcrumbText(Show(u"Storage 3")), u"Storage\\Deeper\\Storage 3");
}

TEST_F(PageHeader, ALongBreadcrumbIsShortenedInFrontOfTheLastName)
{
    const std::u16string title(60, u'W');
    board.Publish(ChainedForms("6F5E4D3C-2B1A-4F9E-B8C7-E6F5A4B3C2D1"_guid, title, 3));
    Start();
    FocusTheReferences();
    const String text = BreadcrumbText(Show(title + u" 3"));
    // The cut falls in the long tab name and takes the middle "Deeper" with it, while the last
    // name, which says where the user is, stays whole.
    EXPECT_TRUE(text.ends_with(u"...\\Deeper")) << std::string(text.begin(), text.end());
    EXPECT_TRUE(text.starts_with(u"WWW"));
    EXPECT_LE(GetStringPixelWidth(text, 0, 0), Metrics().breadcrumbWidth);
}

TEST_F(PageHeader, AHelpTextNamesItsIconByTag)
{
    Start();
    // The tag has to stand before the GUID, and text after the GUID does no harm. An unknown GUID
    // gives no icon, and neither does a known one without its tag.
    EXPECT_EQ(FindSubmenuIcon(u"TVXGUID:C437CA0F-9D02-40F2-B92E-1670EAF3AC6A tools"), 14);
    EXPECT_EQ(FindSubmenuIcon(u"TVXGUID:00000000-0000-0000-0000-000000000001"), std::nullopt);
    EXPECT_EQ(FindSubmenuIcon(u"C437CA0F-9D02-40F2-B92E-1670EAF3AC6A"), std::nullopt);
}

}  // namespace
