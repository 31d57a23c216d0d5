#include "tests/ui/controls/SetupScreenFixture.h"
#include "ui/controls/TabBar.h"

namespace {

constexpr Guid NetworkForms = "3C2B1A09-8F7E-4D6C-B5A4-9382716F5E4D"_guid;
constexpr Guid StorageForms = "4D3C2B1A-0F9E-4E7D-A6B5-C4D3E2F1A0B9"_guid;
constexpr Guid PowerForms = "5E4D3C2B-1A0F-4F8E-B7C6-D5E4F3A2B1C0"_guid;

// Three drivers' form sets, one of them four levels deep.
class TabBar : public SetupScreenFixture {
protected:
    TabBar()
    {
        board.Publish(ChainedForms(NetworkForms, u"Network", 2));
        board.Publish(ChainedForms(StorageForms, u"Storage", 4));
        board.Publish(ChainedForms(PowerForms, u"Power", 1));
    }
};

TEST_F(TabBar, EveryShownTopLevelPageButTheFirstIsATabInPageOrder)
{
    // A hidden page and one of no package list never become tabs.
    Start();
    SetupLists& lists = OwnSetupData().Current();
    lists.pages[PageTitled(u"Power")].flags |= PageFlags::Hidden;
    SetupTabBarControl& bar = Bar(PageTitled(u"Network"));
    ASSERT_EQ(bar.Initialize(&bar.record), EFI_SUCCESS);
    EXPECT_EQ(TabTitles(bar), (std::vector<std::u16string>{u"Network", u"Storage"}));
    EXPECT_EQ(bar.currentTab, 0);
    EXPECT_FALSE(bar.nestedPage);
}

TEST_F(TabBar, ADeepPageIsUnderTheTabOfItsTopPage)
{
    Start();
    SetupTabBarControl& deep = Bar(PageTitled(u"Storage 4"));
    EXPECT_EQ(TabTitles(deep), (std::vector<std::u16string>{u"Network", u"Storage", u"Power"}));
    EXPECT_EQ(deep.currentTab, 1);
    EXPECT_TRUE(deep.nestedPage);
    EXPECT_EQ(Bar(PageTitled(u"Power")).currentTab, 2);
}

TEST_F(TabBar, ACycleOfParentsEndsTheWalkWithoutATab)
{
    Start();
    SetupLists& lists = OwnSetupData().Current();
    SetupPageRecord& second = lists.pages[PageTitled(u"Storage 2")];
    SetupPageRecord& third = lists.pages[PageTitled(u"Storage 3")];
    second.parentPageId = third.pageId;
    SetupTabBarControl& bar = Bar(PageTitled(u"Storage 4"));
    ASSERT_EQ(bar.Initialize(&bar.record), EFI_SUCCESS);
    EXPECT_TRUE(bar.nestedPage);
    EXPECT_EQ(bar.currentTab, 0);
}

TEST_F(TabBar, LeftAndRightGoRoundTheTabs)
{
    Start();
    const struct {
        std::u16string_view page;
        ScanCode key;
        std::u16string_view opens;
    } cases[] = {
        {u"Network", ScanCode::Left, u"Power"},
        {u"Power", ScanCode::Right, u"Network"},
        {u"Storage 3", ScanCode::Right, u"Power"},
        {u"Network 2", ScanCode::Left, u"Power"},
    };
    for (const auto& step : cases) {
        const u32 page = PageTitled(step.page);
        application->currentPage = page;
        application->rebuildPage = false;
        EXPECT_EQ(Bar(page).HandleAction(KeyAction(step.key)), EFI_SUCCESS)
            << std::string(step.page.begin(), step.page.end());
        EXPECT_EQ(application->currentPage, PageTitled(step.opens));
        EXPECT_TRUE(application->rebuildPage);
    }
    EXPECT_EQ(Bar(PageTitled(u"Network")).HandleAction(KeyAction(ScanCode::Up)), EFI_UNSUPPORTED);
}

TEST_F(TabBar, AModalPageKeepsItsTab)
{
    Start();
    const u32 page = PageTitled(u"Storage");
    application->currentPage = page;
    application->Page(page)->pageData.flags |= PageFlags::Modal;
    EXPECT_EQ(Bar(page).HandleAction(KeyAction(ScanCode::Right)), EFI_UNSUPPORTED);
    EXPECT_EQ(application->currentPage, page);
}

}  // namespace
