/*
 * Checks the callbacks by which a frame turns control events into effects: a value goes to the
 * current copy of a variable, a password is encoded where needed, and a submenu changes the
 * application's page. The tests build each event by hand and pass it directly to the callback,
 * with control_ as the control that reported it. Results are read from the variable cache, the
 * exit state and the application, not from a return value.
 */
#include <gtest/gtest.h>

#include "core/support/PasswordEncoding.h"
#include "tests/ui/ScreenFixtures.h"
#include "tests/variables/SetupVariables.h"
#include "ui/ApplicationObject.h"
#include "ui/FrameObject.h"

namespace {

using namespace testing_variables;
using fixtures::PageRecord;

class FrameCallbacks : public fixtures::ScreenTest {
protected:
    // The members are constructed before this body runs, so variables_ is already in place when
    // the cache is built.
    FrameCallbacks() { EXPECT_EQ(VariableCache().Build(), EFI_SUCCESS); }

    // A control of variable `index`, as the frame hears it.
    ControlBase& Question(u32 index, ControlFlags flags = ControlFlags::Valid)
    {
        // The one control is reused, so a second call changes what an earlier reference sees. The
        // flags are replaced, not added, which is why callers repeat Valid beside ResetRequired.
        control_.record.variableIndex = index;
        control_.record.questionId = 0x100;
        control_.record.flags = flags;
        return control_;
    }

    SetupVariables variables_;
    FrameObject frame_;
    fixtures::Row control_;
};

TEST_F(FrameCallbacks, AChosenValueChangesOnlyTheCurrentCopy)
{
    const std::vector<u8> chosen = {0x5A, 0x01};
    ValueChangedCallback(
        frame_, Question(Variable::Setup),
        {.kind = ControlEventKind::ValueChanged, .variableIndex = Variable::Setup, .offset = 2, .value = chosen});
    // Setup starts without a value, so writing two bytes at offset 2 makes it four bytes long,
    // with zeros in front. The next check shows that nothing was written to NVRAM.
    EXPECT_EQ(ValueOf(Variable::Setup), (std::vector<u8>{0, 0, 0x5A, 0x01}));
    EXPECT_FALSE(machine_.Nvram().Read(u"Setup").has_value());
    EXPECT_FALSE(SetupExit().resetRequired);
}

TEST_F(FrameCallbacks, AQuestionThatNeedsAResetSaysSoWhenItsValueChanges)
{
    const std::vector<u8> chosen = {1};
    ValueChangedCallback(frame_, Question(Variable::Setup, ControlFlags::Valid | ControlFlags::ResetRequired),
                         {.kind = ControlEventKind::ValueChanged, .variableIndex = Variable::Setup, .value = chosen});
    EXPECT_TRUE(SetupExit().resetRequired);
}

TEST_F(FrameCallbacks, EventsOfAnotherKindOrOfNoVariableAreIgnored)
{
    // Each event is wrong in one way only: the first has another kind with a good variable, the
    // second the right kind with an unknown index. Setup must stay empty after both.
    const std::vector<u8> chosen = {7};
    ValueChangedCallback(frame_, Question(Variable::Setup),
                         {.kind = ControlEventKind::GoToPage, .variableIndex = Variable::Setup, .value = chosen});
    ValueChangedCallback(frame_, Question(999),
                         {.kind = ControlEventKind::ValueChanged, .variableIndex = 999, .value = chosen});
    EXPECT_TRUE(ValueOf(Variable::Setup).empty());
}

std::vector<u8> PasswordBytes(std::u16string_view text, usize width)
{
    // Text shorter than the field is padded with zeros: "secret" takes 12 of 32 bytes. The text
    // must not be longer than width, since the copy does not check it.
    std::vector<u8> bytes(width, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
    return bytes;
}

TEST_F(FrameCallbacks, AnEnginePasswordIsStoredEncodedAndAnEmptyOneStaysEmpty)
{
    constexpr usize Width = 32;
    const std::vector<u8> typed = PasswordBytes(u"secret", Width);
    PasswordChangedCallback(
        frame_, Question(Variable::Passwords),
        {.kind = ControlEventKind::PasswordChanged, .variableIndex = Variable::Passwords, .value = typed});
    // The whole field, padding and all, as the boot prompt encodes what it compares.
    std::u16string encoded(u"secret");
    // Widened before encoding, to 32 / 2 = 16 characters, six letters and ten zeros. Encoding just
    // the six letters would leave the padding out of the expected value.
    encoded.resize(Width / sizeof(char16_t));
    DefaultEncodePassword(std::span(encoded.data(), encoded.size()));
    EXPECT_EQ(ValueOf(Variable::Passwords), PasswordBytes(encoded, Width));

    const std::vector<u8> cleared(Width, 0);
    PasswordChangedCallback(
        frame_, Question(Variable::Passwords),
        {.kind = ControlEventKind::PasswordChanged, .variableIndex = Variable::Passwords, .value = cleared});
    // An all-zero field is stored as it is, without encoding, and replaces the password set
    // before.
    EXPECT_EQ(ValueOf(Variable::Passwords), cleared);
}

TEST_F(FrameCallbacks, ADriversPasswordGoesToItsVariableAsTyped)
{
    // Two characters fill the four bytes exactly, with no terminator. The event kind is the same
    // as for the engine's password, so it is the variable that decides whether to encode.
    const std::vector<u8> typed = PasswordBytes(u"ab", 4);
    PasswordChangedCallback(frame_, Question(16),
                            {.kind = ControlEventKind::PasswordChanged, .variableIndex = 16, .value = typed});
    EXPECT_EQ(ValueOf(16), typed);
}

TEST_F(FrameCallbacks, ASubmenuOpensItsPageAtTheQuestionThatItNames)
{
    // The callback gets no application as an argument; it reaches this one because its
    // construction made it the current one.
    ApplicationObject application;
    const fixtures::PageList pages({PageRecord(0, 0), PageRecord(1, 0), PageRecord(2, 1)});
    ASSERT_EQ(application.Initialize(pages.Lists(), {}), EFI_SUCCESS);
    FrameObject* target = application.Page(2)->FrameOfType(FrameType::ControlList);
    // Question ids 1 to 3 land at control indexes 0 to 2. Each record is written after the
    // adoption, which was given none.
    for (QuestionId id = 1; id <= 3; ++id) {
        SetupControlRecord record{};
        record.questionId = id;
        auto row = std::make_unique<fixtures::Row>();
        ASSERT_EQ(target->AdoptControl(std::move(row), nullptr), EFI_SUCCESS);
        target->Control(id - 1)->record = record;
    }
    application.currentPage = 1;
    application.rebuildPage = false;

    control_.record.refQuestionId = 3;
    GoToPageCallback(frame_, control_, {.kind = ControlEventKind::GoToPage, .pageIndex = 2});
    EXPECT_EQ(application.currentPage, 2u);
    EXPECT_TRUE(application.rebuildPage);
    // The submenu names question 3, which is the control at index 2, so the focus is an index and
    // not a question id.
    EXPECT_EQ(target->focused, 2u);

    // A page without an object of its own is never opened.
    application.rebuildPage = false;
    // The list has three pages, so index 7 has no object, and both the current page and the
    // rebuild flag stay as they were.
    GoToPageCallback(frame_, control_, {.kind = ControlEventKind::GoToPage, .pageIndex = 7});
    EXPECT_EQ(application.currentPage, 2u);
    EXPECT_FALSE(application.rebuildPage);
}

}  // namespace
