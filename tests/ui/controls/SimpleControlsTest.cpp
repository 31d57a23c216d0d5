#include "core/variables/Saving.h"
#include "tests/ui/controls/QuestionPage.h"
#include "ui/controls/SimpleControls.h"
#include "ui/controls/Submenu.h"
#include "ui/controls/TextBlock.h"

namespace {

using namespace controls_test;
using namespace hosted::keys;

constexpr u16 ActionAt = 30;

TEST_F(QuestionPage, ATextWithoutASecondStringStillShowsItsPrompt)
{
    IfrBuilder ifr;
    ifr.Text(u"BIOS Vendor", u"Who made it");
    SetupTextControl& text = Show<SetupTextControl>(ifr, ControlType::Text, 0, {});
    EXPECT_EQ(text.Draw(), EFI_SUCCESS);
    EXPECT_EQ(text.Prompt(), u"BIOS Vendor");
    EXPECT_EQ(text.TextTwo(), u"");
    EXPECT_EQ(text.SetFocus(true), EFI_UNSUPPORTED);
}

TEST_F(QuestionPage, AnActionThatNeedsAResetMakesLeavingSetupReset)
{
    IfrBuilder ifr;
    ifr.Action({.prompt = u"Clear Logs",
                .id = 1,
                .varStore = TuningVarStore,
                .offset = ActionAt,
                .flags = IfrQuestionFlags::ResetRequired | IfrQuestionFlags::Callback});
    SetupActionControl& action = Show<SetupActionControl>(ifr, ControlType::Action, ActionAt, {}, {},
                                                          ControlFlags::ResetRequired | ControlFlags::CallsDriver);
    std::vector<BrowserAction> asked;
    driver->callback = [&](BrowserAction what, QuestionId question, IfrValueType, EfiIfrTypeValue*,
                           BrowserActionRequest*) {
        EXPECT_EQ(question, 1);
        asked.push_back(what);
        return EFI_SUCCESS;
    };
    SetupExit().resetRequired = false;
    EXPECT_EQ(Press(action, Enter), EFI_SUCCESS);
    EXPECT_TRUE(SetupExit().resetRequired);
    EXPECT_EQ(asked, (std::vector<BrowserAction>{BrowserAction::Changing, BrowserAction::Changed}));
    SetupExit().resetRequired = false;
}

TEST_F(QuestionPage, AnActionUnderTheSuppressIfOfElevenAsksItsDriverEveryTwoSeconds)
{
    IfrBuilder ifr;
    ifr.SuppressIf([&] { ifr.EqIdVal(5, PeriodicActionValue); },
                   [&] {
                       ifr.Action({.prompt = u"Link State",
                                   .id = 1,
                                   .varStore = TuningVarStore,
                                   .offset = ActionAt,
                                   .flags = IfrQuestionFlags::Callback});
                   });
    SetupActionControl& action = Show<SetupActionControl>(
        ifr, ControlType::Action, ActionAt, {}, {}, ControlFlags::CallsDriver | static_cast<ControlFlags>(1u << 8),
        Tuning, IfrOpcode::Action);
    int changing = 0;
    driver->callback = [&](BrowserAction what, QuestionId, IfrValueType type, EfiIfrTypeValue*, BrowserActionRequest*) {
        changing += what == BrowserAction::Changing && type == IfrValueType::Other;
        return EFI_SUCCESS;
    };
    for (int tick = 0; tick < 41; ++tick)
        Tick(action);
    EXPECT_EQ(changing, 3);  // At the first tick, then every 20.
}

TEST_F(QuestionPage, AResetRowIsAsTallAsTheActionRowsBesideIt)
{
    IfrBuilder reset;
    reset.ResetButton(u"Quiet Fans", u"Sets every fan to the silent profile.", 0);
    const u16 resetHeight = Show<SetupResetControl>(reset, ControlType::ResetButton, 0, {}).height;
    IfrBuilder action;
    action.Action({.prompt = u"Clear Logs", .id = 1, .varStore = TuningVarStore, .offset = ActionAt});
    EXPECT_EQ(resetHeight, Show<SetupActionControl>(action, ControlType::Action, ActionAt, {}).height);
}

TEST_F(QuestionPage, ASubmenuGoesToItsPageAndBackWhenTheDriverRefuses)
{
    IfrBuilder ifr;
    ifr.Ref({.prompt = u"Advanced", .id = 1, .flags = IfrQuestionFlags::Callback}, 2);
    SetupSubmenuControl& submenu =
        Show<SetupSubmenuControl>(ifr, ControlType::Reference, 0, {}, {}, ControlFlags::CallsDriver);
    submenu.record.refPageIndex = 7;
    submenu.record.pageId = 3;
    std::vector<u32> pages;
    submenu.SetEventHandler([&](ControlBase&, const ControlEvent& event) { pages.push_back(event.pageIndex); });
    driver->callback = [](BrowserAction, QuestionId, IfrValueType, EfiIfrTypeValue*, BrowserActionRequest*) {
        return EFI_ACCESS_DENIED;
    };
    EXPECT_EQ(Press(submenu, Enter), EFI_SUCCESS);
    EXPECT_EQ(pages, (std::vector<u32>{7, 3}));
    EXPECT_EQ(Press(submenu, Down), EFI_UNSUPPORTED);
}

TEST_F(QuestionPage, ALabelWithoutAPromptDrawsASpaceAndTakesEnter)
{
    IfrBuilder ifr;
    ifr.Text(IfrText(StringId{0}));
    SetupLabelControl& label = Show<SetupLabelControl>(ifr, ControlType::Label, 0, {});
    EXPECT_EQ(label.Draw(), EFI_SUCCESS);
    EXPECT_EQ(Press(label, Enter), EFI_SUCCESS);
    EXPECT_EQ(Press(label, Down), EFI_UNSUPPORTED);
}

class HelpText : public QuestionPage {
protected:
    // A help block of 10 lines, as the help frame sizes it.
    TextBlockControl& ShowHelp()
    {
        IfrBuilder ifr;
        ifr.Subtitle(u"Help");
        TextBlockControl& block = Show<TextBlockControl>(ifr, ControlType::Subtitle, 0, {});
        block.frameType = FrameType::Help;
        const u16 lineHeight = static_cast<u16>(Graphics()->fontHeight + 6);
        block.SetDimensions(300, static_cast<u16>(10 * lineHeight));
        return block;
    }
};

TEST_F(HelpText, ALongHelpScrollsOneLineAtATimeAndAShorterOneStartsAtTheTop)
{
    TextBlockControl& block = ShowHelp();
    std::u16string text;
    for (int line = 0; line < 30; ++line)
        text += u"Line " + std::u16string(1, static_cast<char16_t>(u'A' + line % 26)) + u"\n";
    block.SetText(text);
    block.Draw();
    ASSERT_TRUE(block.Scrolling());
    EXPECT_EQ(block.FirstLine(), 0);
    EXPECT_EQ(block.LastLine(), 9);
    action->kind = ActionKind::Key;
    action->key = KeyData{.scanCode = ScanCode::Down};
    EXPECT_EQ(block.ScrollKey(*action), EFI_SUCCESS);
    EXPECT_EQ(block.FirstLine(), 1);
    EXPECT_EQ(block.LastLine(), 10);
    std::u16string shown;
    for (int line = 1; line <= 10; ++line)
        shown += u"Line " + std::u16string(1, static_cast<char16_t>(u'A' + line)) + u'\0';
    shown += u'\0';
    EXPECT_EQ(block.ShownLines(), shown);

    text.resize(text.size() / 2);
    block.SetText(text);
    block.Draw();
    EXPECT_EQ(block.FirstLine(), 0);
}

TEST_F(HelpText, ABlockThatRefreshesRedrawsEveryFifthTick)
{
    IfrBuilder ifr;
    ifr.Subtitle(u"Fan Speed", {}, 0, [&] { ifr.Refresh(1); });
    TextBlockControl& block =
        Show<TextBlockControl>(ifr, ControlType::Subtitle, 0, {}, {}, static_cast<ControlFlags>(5u << 8));
    std::vector<EFI_STATUS> results;
    for (int tick = 0; tick < 10; ++tick)
        results.push_back(Tick(block));
    EXPECT_EQ(std::count(results.begin(), results.end(), EFI_SUCCESS), 2);
    EXPECT_EQ(results[4], EFI_SUCCESS);
    EXPECT_EQ(results[9], EFI_SUCCESS);
}

}  // namespace
