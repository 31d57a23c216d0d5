#include "board/services/KeyCodeInput.h"
#include "core/support/Firmware.h"
#include "tests/ui/controls/QuestionPage.h"
#include "ui/controls/Password.h"

namespace {

using namespace controls_test;
using namespace hosted::keys;

constexpr u16 PasswordAt = 20;
constexpr u16 MaxSize = 8;

// Counts what the console is told about its cursor, and passes it on.
usize cursorCalls = 0;
EFI_STATUS(EFIAPI* consoleEnableCursor)(EfiSimpleTextOutputProtocol*, bool) = nullptr;
EFI_STATUS EFIAPI CountEnableCursor(EfiSimpleTextOutputProtocol* self, bool visible)
{
    ++cursorCalls;
    return consoleEnableCursor(self, visible);
}

class PasswordQuestion : public QuestionPage {
protected:
    PasswordQuestion() { EXPECT_EQ(InstallKeyCodeInput(), EFI_SUCCESS); }

    SetupPasswordControl& ShowPassword(u32 variable = Tuning, IfrQuestionFlags flags = IfrQuestionFlags::None,
                                       u16 minSize = 3, u16 maxSize = MaxSize)
    {
        IfrBuilder ifr;
        ifr.Password({.prompt = u"Administrator Password",
                      .id = 1,
                      .varStore = TuningVarStore,
                      .offset = PasswordAt,
                      .flags = flags},
                     minSize, maxSize);
        return Show<SetupPasswordControl>(
            ifr, ControlType::Password, PasswordAt, {}, {},
            Has(flags, IfrQuestionFlags::ReadOnly) ? ControlFlags::Locked : ControlFlags::None, variable);
    }

    // Enter on the row, then each text typed into the window that asks, ended with Enter. True when the change
    // is over: every window and box closed.
    bool Change(SetupPasswordControl& control, std::initializer_list<std::u16string_view> typed)
    {
        bool finished = false;
        machine.Run([&] {
            EXPECT_EQ(Press(control, Enter), EFI_SUCCESS);
            finished = true;
        });
        for (const std::u16string_view text : typed) {
            machine.Type(text);
            machine.Press(Enter);
        }
        return finished;
    }

    std::u16string Stored(u32 variable = Tuning)
    {
        const std::vector<u8> bytes = Cached(PasswordAt, 2 * MaxSize, variable);
        return std::u16string(StringFromBytes(bytes));
    }
};

TEST_F(PasswordQuestion, APasswordIsSetAskedForRefusedWhenWrongAndCleared)
{
    SetupPasswordControl& password = ShowPassword();
    EXPECT_TRUE(Change(password, {u"secret", u"secret"}));
    EXPECT_EQ(Stored(), u"secret");

    // A wrong current password is refused with a box, which Enter closes.
    EXPECT_TRUE(Change(password, {u"guess", u""}));
    EXPECT_EQ(Stored(), u"secret");

    EXPECT_TRUE(Change(password, {u"secret", u"", u""}));
    EXPECT_EQ(Stored(), u"");
}

TEST_F(PasswordQuestion, ANewPasswordOutsideItsSizesOrNotConfirmedChangesNothing)
{
    SetupPasswordControl& password = ShowPassword();
    EXPECT_TRUE(Change(password, {u"ab", u""}));             // Shorter than 3: "Invalid Input Range".
    EXPECT_TRUE(Change(password, {u"abcd", u"abce", u""}));  // Not the same twice: "Invalid Password".
    EXPECT_EQ(Stored(), u"");
    EXPECT_TRUE(Change(password, {u"123456789", u"12345678"}));  // The window takes MaxSize characters.
    EXPECT_EQ(Stored(), u"12345678");
}

TEST_F(PasswordQuestion, SizesAboveAByteAreReadWhole)
{
    // 258 and 260 are 2 and 4 in their low bytes, which would let "abc" pass.
    SetupPasswordControl& password = ShowPassword(Tuning, IfrQuestionFlags::None, 258, 260);
    EXPECT_TRUE(Change(password, {u"abc", u""}));
    EXPECT_EQ(Stored(), u"");
}

TEST_F(PasswordQuestion, EscEndsTheChangeSilently)
{
    SetupPasswordControl& password = ShowPassword();
    bool finished = false;
    machine.Run([&] {
        Press(password, Enter);
        finished = true;
    });
    machine.Type(u"abc");
    machine.Press(Escape);
    EXPECT_TRUE(finished);
    EXPECT_EQ(Stored(), u"");
}

// A real console that is told to show its cursor draws it over the setup screen, even when it showed it already.
TEST_F(PasswordQuestion, TheWindowLeavesTheConsoleCursorAsItFoundIt)
{
    SetupPasswordControl& password = ShowPassword();
    EfiSimpleTextOutputProtocol* console = SystemTable().conOut;
    ASSERT_NE(console, nullptr);
    consoleEnableCursor = console->EnableCursor;
    console->EnableCursor = CountEnableCursor;
    for (const bool visible : {true, false}) {
        consoleEnableCursor(console, visible);
        cursorCalls = 0;
        bool finished = false;
        machine.Run([&] {
            Press(password, Enter);
            finished = true;
        });
        machine.Press(Escape);
        EXPECT_TRUE(finished);
        EXPECT_EQ(cursorCalls, 0u) << "cursor visible before: " << visible;
        EXPECT_EQ(console->mode->cursorVisible, visible);
    }
    console->EnableCursor = consoleEnableCursor;
}

TEST_F(PasswordQuestion, TheEnginesOwnPasswordsIgnoreCase)
{
    SetupPasswordControl& password = ShowPassword(Variable::Passwords);
    EXPECT_TRUE(Change(password, {u"abc", u"ABC"}));
    EXPECT_NE(Stored(Variable::Passwords), u"");
    EXPECT_NE(Stored(Variable::Passwords), u"ABC");  // Kept encoded.
    // The current one is taken in either case; the new one is cleared.
    EXPECT_TRUE(Change(password, {u"AbC", u"", u""}));
    EXPECT_EQ(Stored(Variable::Passwords), u"");
}

TEST_F(PasswordQuestion, AReadOnlyPasswordOpensNothing)
{
    SetupPasswordControl& password = ShowPassword(Tuning, IfrQuestionFlags::ReadOnly);
    EXPECT_EQ(Press(password, Enter), EFI_UNSUPPORTED);
}

}  // namespace
