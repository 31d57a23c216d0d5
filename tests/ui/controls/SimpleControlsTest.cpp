#include "core/variables/Saving.h"
#include "tests/ui/controls/QuestionPage.h"
#include "ui/controls/SimpleControls.h"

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

TEST_F(QuestionPage, ALabelWithoutAPromptDrawsASpaceAndTakesEnter)
{
    IfrBuilder ifr;
    ifr.Text(IfrText(StringId{0}));
    SetupLabelControl& label = Show<SetupLabelControl>(ifr, ControlType::Label, 0, {});
    EXPECT_EQ(label.Draw(), EFI_SUCCESS);
    EXPECT_EQ(Press(label, Enter), EFI_SUCCESS);
    EXPECT_EQ(Press(label, Down), EFI_UNSUPPORTED);
}

}  // namespace
