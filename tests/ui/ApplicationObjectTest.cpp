/*
 * Checks how an application object builds its pages from a published list, which keys the pages
 * and the application use up, and which application counts as the current one. Most tests
 * initialise application_ with a page list, choose currentPage and hand a key directly to a page
 * or to the application. The outcome shows in the returned status, in currentPage and rebuildPage,
 * and in the shared action record. The record matters because EFI_UNSUPPORTED alone does not tell
 * whether the key is still there for somebody else.
 */
#include <gtest/gtest.h>

#include "tests/ui/ScreenFixtures.h"
#include "ui/ApplicationObject.h"

namespace {

using fixtures::PageRecord;

// Kept at namespace scope because the handler is a plain function and has no other place to count.
int escapes = 0;

void CountEscape(ApplicationObject&, HotkeyObject&)
{
    ++escapes;
}

constexpr HotkeyRow FunctionKeys[] = {
    {.scanCode = ScanCode::Escape, .character = 0, .shiftPattern = 0, .handler = &CountEscape, .flag = 0},
};

class ApplicationTest : public fixtures::ScreenTest {
protected:
    // GoogleTest makes a new fixture for each test, so each one counts from zero.
    ApplicationTest() { escapes = 0; }

    // Writes the key into the application's own record and calls HandleAction directly, past the
    // key queue and GetAction, so the status is the answer of the given object.
    EFI_STATUS Offer(ObjectBase& object, ScanCode scanCode, char16_t character = 0, u32 shift = 0)
    {
        fixtures::SetKey(*application_.action, scanCode, character, shift);
        return object.HandleAction(*application_.action);
    }

    ApplicationObject application_;
};

TEST_F(ApplicationTest, APageThatCannotBeBuiltKeepsItsSlot)
{
    // A layout whose one frame is of no known type: no page can fill it.
    LayoutTable broken = *Graphics()->layout;
    const FrameLayoutEntry frames[] = {{.type = FrameType(9), .flags = FrameLayoutFlags::DrawsControls}};
    broken.frames = frames;
    // Must come before Initialize, which builds the pages from this layout. Only the local copy is
    // changed, so the original table stays intact.
    Graphics()->layout = &broken;

    const fixtures::PageList pages({PageRecord(0, 0, false), PageRecord(1, 0), PageRecord(2, 0)});
    // Pages that fail do not make Initialize fail. They still count, with a null object, so
    // callers must check Page() before using it. Page 0 is listed with false and would have no
    // object anyway; pages 1 and 2 are the real cases.
    ASSERT_EQ(application_.Initialize(pages.Lists(), FunctionKeys), EFI_SUCCESS);
    EXPECT_EQ(application_.PageCount(), 3u);
    EXPECT_EQ(application_.Page(1), nullptr);
    EXPECT_EQ(application_.Page(2), nullptr);
}

TEST_F(ApplicationTest, EveryPublishedPageGetsItsObjectInTheOrderOfTheList)
{
    const fixtures::PageList pages({PageRecord(0, 0), PageRecord(1, 0, false), PageRecord(2, 0)});
    ASSERT_EQ(application_.Initialize(pages.Lists(), FunctionKeys), EFI_SUCCESS);
    ASSERT_EQ(application_.PageCount(), 3u);
    ASSERT_NE(application_.Page(0), nullptr);
    // The null slot in the middle keeps page 2 at index 2, so an index into the list also works as
    // an index into the objects.
    EXPECT_EQ(application_.Page(1), nullptr);
    ASSERT_NE(application_.Page(2), nullptr);
    EXPECT_EQ(application_.Page(2)->pageData.pageId, 2);
    EXPECT_EQ(application_.Page(2)->frames.size(), Graphics()->layout->frames.size());
}

TEST_F(ApplicationTest, AListWithoutPagesCannotBeShown)
{
    const fixtures::PageList pages({});
    EXPECT_EQ(application_.Initialize(pages.Lists(), FunctionKeys), EFI_OUT_OF_RESOURCES);
}

TEST_F(ApplicationTest, LockKeysAndEmptyKeysAreUsedUpAndOthersAreNot)
{
    const fixtures::PageList pages({PageRecord(0, 0, false)});
    ASSERT_EQ(application_.Initialize(pages.Lists(), FunctionKeys), EFI_SUCCESS);

    // Filled by hand because Offer cannot set a key position. The character x shows that the
    // position decides: with CapsLock the key is used up, while the same character without it is
    // refused below.
    application_.action->kind = ActionKind::Key;
    application_.action->key = {};
    application_.action->key.position = KeyPosition::CapsLock;
    application_.action->key.character = u'x';
    EXPECT_EQ(application_.HandleAction(*application_.action), EFI_SUCCESS);
    EXPECT_EQ(Offer(application_, ScanCode::Null), EFI_SUCCESS);
    EXPECT_EQ(Offer(application_, ScanCode::Null, u'x'), EFI_UNSUPPORTED);
    EXPECT_EQ(escapes, 0);
}

TEST_F(ApplicationTest, AFunctionKeyWithAModifierDownIsNoFunctionKey)
{
    const fixtures::PageList pages({PageRecord(0, 0, false)});
    ASSERT_EQ(application_.Initialize(pages.Lists(), FunctionKeys), EFI_SUCCESS);
    // Here the shift state is valid with left Shift down, so the row with shiftPattern 0 does not
    // match. In the second offer only the valid bit is set, which counts as no modifier, and the
    // handler runs.
    EXPECT_EQ(Offer(application_, ScanCode::Escape, 0, 0x80000002), EFI_UNSUPPORTED);
    EXPECT_EQ(escapes, 0);
    EXPECT_EQ(Offer(application_, ScanCode::Escape, 0, 0x80000000), EFI_SUCCESS);
    EXPECT_EQ(escapes, 1);
    // A key that a handler took is cleared from the record, so no later loop sees it again.
    EXPECT_EQ(application_.action->kind, ActionKind::None);
}

TEST_F(ApplicationTest, EscOnANestedPageGoesToItsParentAndOnATopLevelPageToTheApplication)
{
    const fixtures::PageList pages({PageRecord(0, 0), PageRecord(1, 0), PageRecord(2, 1)});
    ASSERT_EQ(application_.Initialize(pages.Lists(), FunctionKeys), EFI_SUCCESS);
    application_.currentPage = 2;
    // Cleared so that the true below can only come from the Escape.
    application_.rebuildPage = false;
    EXPECT_EQ(Offer(*application_.CurrentPage(), ScanCode::Escape), EFI_SUCCESS);
    EXPECT_EQ(application_.currentPage, 1u);
    EXPECT_TRUE(application_.rebuildPage);

    // Page 1 names page 0 as its parent, and page id 0 stands for none.
    EXPECT_EQ(Offer(*application_.CurrentPage(), ScanCode::Escape), EFI_UNSUPPORTED);
    EXPECT_EQ(application_.currentPage, 1u);
}

TEST_F(ApplicationTest, AModalPageLetsNoKeyPastItself)
{
    SetupPageRecord modal = PageRecord(1, 0);
    // Replaces whatever flags the record had, so Modal is the only one set.
    modal.flags = PageFlags::Modal;
    const fixtures::PageList pages({PageRecord(0, 0), modal});
    ASSERT_EQ(application_.Initialize(pages.Lists(), FunctionKeys), EFI_SUCCESS);
    application_.currentPage = 1;
    EXPECT_EQ(Offer(*application_.CurrentPage(), ScanCode::Escape), EFI_UNSUPPORTED);
    // The status is the same as for an unhandled key, but the record is emptied, and that is what
    // keeps the key from going further. Compare F12 in the next test, where the key stays.
    EXPECT_EQ(application_.action->kind, ActionKind::None);
    EXPECT_EQ(escapes, 0);
}

TEST_F(ApplicationTest, F12IsLeftToTheApplicationsCapture)
{
    const fixtures::PageList pages({PageRecord(0, 0), PageRecord(1, 0)});
    ASSERT_EQ(application_.Initialize(pages.Lists(), FunctionKeys), EFI_SUCCESS);
    application_.currentPage = 1;
    EXPECT_EQ(Offer(*application_.CurrentPage(), ScanCode::F12), EFI_UNSUPPORTED);
    EXPECT_TRUE(application_.action->IsKey());
}

TEST_F(ApplicationTest, TabWalksTheHeaderAndComesBackToTheFrames)
{
    const fixtures::PageList pages({PageRecord(0, 0), PageRecord(1, 0)});
    ASSERT_EQ(application_.Initialize(pages.Lists(), FunctionKeys), EFI_SUCCESS);
    application_.currentPage = 1;
    // Three Tabs make a full round, from the frames through both header areas and back.
    const HeaderArea expected[] = {HeaderArea::LanguageSelector, HeaderArea::Clock, HeaderArea::Frames};
    for (const HeaderArea area : expected) {
        EXPECT_EQ(Offer(*application_.CurrentPage(), ScanCode::Null, u'\t'), EFI_SUCCESS);
        EXPECT_EQ(application_.activeHeaderArea, area);
    }
    // A fourth Tab enters the language selector again. Left from this first area steps back out to
    // the frames instead of wrapping round to the clock.
    Offer(*application_.CurrentPage(), ScanCode::Null, u'\t');
    Offer(*application_.CurrentPage(), ScanCode::Left);
    EXPECT_EQ(application_.activeHeaderArea, HeaderArea::Frames);
}

TEST_F(ApplicationTest, AScreenOpenedInsideAnotherStandsInForItUntilItCloses)
{
    // Construction alone makes an application the current one; Initialize has not been called
    // here.
    EXPECT_EQ(Application(), &application_);
    {
        // The destructor puts the previous application back, so screens have to close in the
        // reverse order of opening.
        ApplicationObject inner;
        EXPECT_EQ(Application(), &inner);
    }
    EXPECT_EQ(Application(), &application_);
}

TEST_F(ApplicationTest, MessageBoxesShareTheApplicationsActionObject)
{
    const fixtures::PageList pages({PageRecord(0, 0, false)});
    ASSERT_EQ(application_.Initialize(pages.Lists(), FunctionKeys), EFI_SUCCESS);
    // Compares addresses, not contents: a message box reads and clears the very record that the
    // application's loop uses.
    EXPECT_EQ(CurrentActionObject(), application_.action.get());
}

}  // namespace
