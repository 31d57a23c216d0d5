/*
 * Tests the numeric and string fields of a setup page, from typed keys to the bytes that end up in
 * the page's cache. Each test builds a page with one question, with its current and default bytes,
 * and presses keys on the control. Typing opens an edit; Enter, or leaving the field, commits it,
 * and Esc drops it. The status of a key matters too: EFI_UNSUPPORTED leaves the key to the page.
 * Some tests add a driver callback that can refuse the new value.
 */
#include "tests/ui/controls/QuestionPage.h"
#include "ui/controls/EditBox.h"
#include "ui/dialogs/HelpBubble.h"

namespace {

using namespace controls_test;
using namespace hosted::keys;

// Byte offsets into the Tuning variable. The number takes at most bytes 4 and 5 here, and the name
// bytes 8 to 39, so they do not overlap.
constexpr u16 NumberAt = 4;
constexpr u16 NameAt = 8;

// Builds a form with a single numeric question. The range is given as minimum, maximum and step:
// {10, 30, 10} allows 10, 20 and 30.
IfrBuilder Numeric(IfrNumericSize size, IfrRange range, u8 display = IfrDisplayUintDecimal,
                   std::u16string_view prompt = u"Fan Duty", IfrQuestionFlags flags = IfrQuestionFlags::None)
{
    IfrBuilder ifr;
    ifr.Numeric({.prompt = IfrText(prompt),
                 .help = u"Percent",
                 .id = 1,
                 .varStore = TuningVarStore,
                 .offset = NumberAt,
                 .flags = flags},
                size, range, display);
    return ifr;
}

class NumericField : public QuestionPage {
protected:
    // The stored byte is the value that the field starts with, and standard is its default, which
    // matters to the test of Auto.
    SetupNumericControl& ShowByte(u8 stored, IfrRange range = {0, 255, 1}, u8 display = IfrDisplayUintDecimal,
                                  std::u16string_view prompt = u"Fan Duty", u8 standard = 0)
    {
        return Show<SetupNumericControl>(Numeric(IfrNumericSize::Size1, range, display, prompt), ControlType::Numeric,
                                         NumberAt, {stored}, {standard});
    }
};

TEST_F(NumericField, TypedNumbersAreJudgedWholeAndAdjustedIntoTheRange)
{
    struct Case {
        const char* what;
        IfrRange range;
        std::u16string_view typed;
        u8 stored;
        bool told;
    };
    // Nothing is corrected while the user types; Enter judges the whole number. 300 is cut to 255
    // and 3 raised to 10, both with a help bubble, while 7 moves to 5 on the grid 0, 5, 10 without
    // one.
    const Case cases[] = {
        {"300 into a byte", {0, 255, 1}, u"300", 255, true},
        {"onto the step grid", {0, 100, 5}, u"7", 5, false},
        {"below the minimum", {10, 90, 1}, u"3", 10, true},
        {"in range", {0, 255, 1}, u"42", 42, false},
    };
    for (const Case& test : cases) {
        SetupNumericControl& field = ShowByte(20, test.range);
        Type(field, test.typed);
        EXPECT_TRUE(field.Editing()) << test.what;
        EXPECT_EQ(Press(field, Enter), EFI_SUCCESS) << test.what;
        EXPECT_EQ(Cached(NumberAt, 1), std::vector<u8>{test.stored}) << test.what;
        EXPECT_FALSE(field.Editing()) << test.what;
        EXPECT_EQ(ShownHelpBubble() && ShownHelpBubble()->HasText(), test.told) << test.what;
        // A bubble left from one case would make the next look as if it had told the user
        // something.
        ReleaseHelpBubble();
    }
}

TEST_F(NumericField, AByteTakesThreeDigitsAndTheFirstReplacesTheOldText)
{
    SetupNumericControl& field = ShowByte(77);
    EXPECT_EQ(field.Text(), u"77");
    // The 1 replaces 77, 2 and 3 follow, and 4 and 5 are dropped, since the largest byte, 255, has
    // three digits.
    Type(field, u"12345");
    EXPECT_EQ(field.Text(), u"123");
}

TEST_F(NumericField, EscBringsTheOldTextBackAndLeavesTheCache)
{
    SetupNumericControl& field = ShowByte(77);
    Type(field, u"9");
    // The first Esc ends the edit and is used up by it; the second finds no edit and is left to
    // the page.
    EXPECT_EQ(Press(field, Escape), EFI_SUCCESS);
    EXPECT_EQ(field.Text(), u"77");
    EXPECT_FALSE(field.Editing());
    EXPECT_EQ(Cached(NumberAt, 1), std::vector<u8>{77});
    EXPECT_EQ(Press(field, Escape), EFI_UNSUPPORTED);  // Not editing: the page's Esc.
}

TEST_F(NumericField, EndWhileEditingKeepsWhatWasTyped)
{
    SetupNumericControl& field = ShowByte(77);
    Type(field, u"12");
    // End would otherwise take the page elsewhere. The field claims it during an edit, so the 12
    // is still there for Enter to store.
    EXPECT_EQ(Press(field, End), EFI_SUCCESS) << "the page does not move on";
    Press(field, Enter);
    EXPECT_EQ(Cached(NumberAt, 1), std::vector<u8>{12});
}

TEST_F(NumericField, AHexFieldTakesOnlyHexDigits)
{
    SetupNumericControl& field = ShowByte(0, {0, 255, 1}, IfrDisplayUintHex);
    // The refused letter does not start an edit either: the text stays 0.
    EXPECT_EQ(Press(field, hosted::Key(u'g')), EFI_UNSUPPORTED);
    EXPECT_EQ(field.Text(), u"0");
    // Both cases of letter are accepted, but the stored value is shown again in lower case.
    Type(field, u"Fe");
    Press(field, Enter);
    EXPECT_EQ(Cached(NumberAt, 1), std::vector<u8>{0xFE});
    EXPECT_EQ(field.Text(), u"fe");
}

TEST_F(NumericField, PlusAndMinusStepWithinTheRange)
{
    // The steps go into the cache without Enter. From 20, plus gives 30 and then stops at the
    // maximum; three minuses give 20, 10 and 10 again.
    SetupNumericControl& field = ShowByte(20, {10, 30, 10});
    EXPECT_EQ(Press(field, hosted::Key(u'+')), EFI_SUCCESS);
    EXPECT_EQ(Cached(NumberAt, 1), std::vector<u8>{30});
    Press(field, hosted::Key(u'+'));
    EXPECT_EQ(Cached(NumberAt, 1), std::vector<u8>{30});
    Press(field, hosted::Key(u'-'));
    Press(field, hosted::Key(u'-'));
    Press(field, hosted::Key(u'-'));
    EXPECT_EQ(Cached(NumberAt, 1), std::vector<u8>{10});
}

TEST_F(NumericField, AutoStandsForTheDefault)
{
    const std::u16string prompt = u"\x1B{a1#Fan Duty";
    // The value and the default are both 40, so the field shows Auto instead of the number.
    SetupNumericControl& field = ShowByte(40, {0, 255, 1}, IfrDisplayUintHex, prompt, 40);
    field.Draw();
    EXPECT_EQ(field.Text(), u"Auto");
    Type(field, u"1f");
    Press(field, Enter);
    EXPECT_EQ(Cached(NumberAt, 1), std::vector<u8>{0x1F});  // Hex digits are a number.
    field.Draw();
    EXPECT_EQ(field.Text(), u"1f");
    // An x is no hex digit, and the plain hex field refuses such letters. Here it is accepted, and
    // text that is not a number stores the default, 40.
    Type(field, u"x");
    Press(field, Enter);
    EXPECT_EQ(Cached(NumberAt, 1), std::vector<u8>{40});
}

TEST_F(NumericField, AValueThatTheDriverRefusesDoesNotStay)
{
    IfrBuilder ifr =
        Numeric(IfrNumericSize::Size1, {0, 255, 1}, IfrDisplayUintDecimal, u"Fan Duty", IfrQuestionFlags::Callback);
    // The question's Callback flag and the control's CallsDriver flag are set together, so that
    // the driver is asked about the change.
    SetupNumericControl& field =
        Show<SetupNumericControl>(ifr, ControlType::Numeric, NumberAt, {20}, {0}, ControlFlags::CallsDriver);
    // Set after the page is shown, so this refusal meets the typed 99 and not the setting up of
    // the field. The cache then holds 20 again.
    driver->callback = [](BrowserAction, QuestionId, IfrValueType, EfiIfrTypeValue*, BrowserActionRequest*) {
        return EFI_ACCESS_DENIED;
    };
    Type(field, u"99");
    Press(field, Enter);
    EXPECT_EQ(Cached(NumberAt, 1), std::vector<u8>{20});
}

TEST_F(NumericField, SignedValuesShowTheirSign)
{
    // The bytes FB FF are 0xFFFB, low byte first, which is -5 as a signed 16-bit number. The
    // minimum of -100 is passed as its unsigned pattern, 0xFF9C.
    SetupNumericControl& field = Show<SetupNumericControl>(
        Numeric(IfrNumericSize::Size2, {static_cast<u16>(-100), 100, 1}, IfrDisplayIntDecimal), ControlType::Numeric,
        NumberAt, {0xFB, 0xFF}, {0, 0});
    field.Draw();
    EXPECT_EQ(field.Text(), u"-5");
    // Backspace opens the edit first, because a minus pressed outside an edit steps the value down
    // instead of being typed.
    Press(field, Backspace);
    Type(field, u"-250");
    // -250 lies below the minimum and is raised to -100.
    Press(field, Enter);
    EXPECT_EQ(Cached(NumberAt, 2), (std::vector<u8>{0x9C, 0xFF}));  // -100
}

TEST_F(NumericField, AReadOnlyValueThatRefreshesFollowsItsVariable)
{
    constexpr u8 RefreshTicks = 2;
    IfrBuilder ifr =
        Numeric(IfrNumericSize::Size1, {0, 255, 1}, IfrDisplayUintDecimal, u"Fan Speed", IfrQuestionFlags::ReadOnly);
    // The refresh interval sits in the control flags from bit 8 upwards: 2 << 8 is 0x200. With an
    // interval of 2 the first tick does nothing and the second reads the variable.
    SetupNumericControl& field =
        Show<SetupNumericControl>(ifr, ControlType::Numeric, NumberAt, {20}, {0},
                                  ControlFlags::Locked | static_cast<ControlFlags>(u32{RefreshTicks} << 8));
    std::vector<u8> value(TuningSize, 0);
    value[NumberAt] = 33;  // What the driver measured since.
    // Writes the variable itself and not the page's cache, so the field can learn of the 33 only
    // by refreshing.
    machine.Nvram().Write(u"Tuning", BoardGuid, VariableAttributes::StoredForAll, value);
    EXPECT_EQ(Tick(field), EFI_UNSUPPORTED);
    EXPECT_EQ(Tick(field), EFI_SUCCESS);
    field.Draw();
    EXPECT_EQ(field.Text(), u"33");
    EXPECT_EQ(Press(field, hosted::Key(u'5')), EFI_UNSUPPORTED) << "still read-only";
}

class StringField : public QuestionPage {
protected:
    // Shows a string question of up to 16 characters that holds iqn.old. The question's read-only
    // and callback flags are turned into the matching control flags, so both sides agree.
    SetupStringControl& ShowName(std::u16string_view prompt = u"Initiator Name",
                                 IfrQuestionFlags flags = IfrQuestionFlags::None)
    {
        IfrBuilder ifr;
        ifr.String({.prompt = IfrText(prompt),
                    .help = u"The name",
                    .id = 1,
                    .varStore = TuningVarStore,
                    .offset = NameAt,
                    .flags = flags},
                   0, 16);
        // Sixteen characters of two bytes each. The copy below writes 14 bytes without a
        // terminator; the zeros already there end the string.
        std::vector<u8> stored(32, 0);
        const std::u16string old = u"iqn.old";
        std::memcpy(stored.data(), old.data(), old.size() * 2);
        return Show<SetupStringControl>(
            ifr, ControlType::String, NameAt, stored, std::vector<u8>(32, 0),
            (Has(flags, IfrQuestionFlags::ReadOnly) ? ControlFlags::Locked : ControlFlags::None) |
                (Has(flags, IfrQuestionFlags::Callback) ? ControlFlags::CallsDriver : ControlFlags::None));
    }

    std::u16string CachedName()
    {
        const std::vector<u8> bytes = Cached(NameAt, 32);
        // The result is a string of its own, so it outlives the local bytes.
        return std::u16string(StringFromBytes(bytes));
    }
};

TEST_F(StringField, ATypedNameIsStoredInTheCache)
{
    SetupStringControl& field = ShowName();
    field.Draw();
    EXPECT_EQ(field.Text(), u"iqn.old");
    Type(field, u"iqn.2026-12.org.torvex:client");
    EXPECT_EQ(Press(field, Enter), EFI_SUCCESS);
    EXPECT_EQ(CachedName(), u"iqn.2026-12.org");  // What fits in its 16 characters, one kept free.
    field.Draw();
    EXPECT_EQ(field.Text(), u"iqn.2026-12.org");
}

TEST_F(StringField, LeavingWithDownCommitsAndLetsTheFrameMoveOn)
{
    SetupStringControl& field = ShowName();
    Type(field, u"abc");
    // The name is committed, yet the key is reported as unused, so the frame can still move the
    // focus down.
    EXPECT_EQ(Press(field, Down), EFI_UNSUPPORTED);
    EXPECT_EQ(CachedName(), u"abc");
}

TEST_F(StringField, CaretKeysMoveTheCaretWhileEditingAndAreThePagesOtherwise)
{
    // Before the user types and after Enter the keys are the page's (a row or a tab away); while editing the field
    // keeps them, since the page's move would take the focus and with it what was typed.
    const struct {
        const char* what;
        hosted::Key back, forward;
        const char16_t* stored;
    } cases[] = {
        {"Home and End", Home, End, u"xabcy"},
        {"Left and Right", Left, Right, u"abxcy"},
    };
    for (const auto& keys : cases) {
        SCOPED_TRACE(keys.what);
        // Each case shows the page afresh, so the field starts again from iqn.old and outside an
        // edit.
        SetupStringControl& field = ShowName();
        EXPECT_EQ(Press(field, keys.back), EFI_UNSUPPORTED);
        Type(field, u"abc");
        // Home puts the caret before abc, so x gives xabc, and End then y gives xabcy. Left puts
        // it before c: x gives abxc, and Right then y gives abxcy.
        EXPECT_EQ(Press(field, keys.back), EFI_SUCCESS);
        Type(field, u"x");
        EXPECT_EQ(Press(field, keys.forward), EFI_SUCCESS);
        Type(field, u"y");
        Press(field, Enter);
        EXPECT_EQ(CachedName(), keys.stored);
        EXPECT_EQ(Press(field, keys.forward), EFI_UNSUPPORTED);
    }
}

TEST_F(StringField, ADriverThatChecksTheNameCanRefuseIt)
{
    SetupStringControl& field = ShowName(u"Initiator Name", IfrQuestionFlags::Callback);
    std::vector<BrowserAction> asked;
    driver->callback = [&](BrowserAction action, QuestionId, IfrValueType type, EfiIfrTypeValue*,
                           BrowserActionRequest*) {
        EXPECT_EQ(type, IfrValueType::String);
        asked.push_back(action);
        return EFI_INVALID_PARAMETER;  // Not a name of the form that it takes.
    };
    Type(field, u"not a name");
    Press(field, Enter);
    // The driver is asked once, before the change is made; after its refusal no second action
    // follows.
    EXPECT_EQ(asked, std::vector<BrowserAction>{BrowserAction::Changing});
    EXPECT_EQ(CachedName(), u"iqn.old");
}

TEST_F(StringField, AReadOnlyNameTakesNoKeys)
{
    SetupStringControl& field = ShowName(u"Initiator Name", IfrQuestionFlags::ReadOnly);
    EXPECT_EQ(Press(field, hosted::Key(u'x')), EFI_UNSUPPORTED);
    // Enter is refused too, so a read-only field never opens an edit.
    EXPECT_EQ(Press(field, Enter), EFI_UNSUPPORTED);
    EXPECT_EQ(CachedName(), u"iqn.old");
}

TEST_F(StringField, AMaskedNameShowsOneStarACharacter)
{
    SetupStringControl& field = ShowName(u"\x1B{s1#Secret");
    field.Draw();
    field.SetFocus(false);
    // The stored name, iqn.old, has seven characters, hence seven stars.
    EXPECT_EQ(field.ShownText(), u"*******");
}

}  // namespace
