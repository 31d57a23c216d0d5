/*
 * Drives the option controls by key presses and checks what lands in the variable cache. A test
 * describes its question with IfrBuilder, shows it through the page fixture with stored and
 * default bytes, draws it and then presses keys. The one-of tests cover stepping, the popup,
 * repair of unknown values and a driver callback that tears down the page; checkboxes run through
 * the same control class. The ordered list differs in when it stores: its moves stay in the
 * control until the popup closes.
 */
#include "board/EmbeddedVolume.h"
#include "render/text/Fonts.h"
#include "render/text/TextMeasure.h"
#include "tests/ui/controls/QuestionPage.h"
#include "ui/controls/OneOf.h"
#include "ui/controls/OrderedList.h"
#include "ui/dialogs/ListBox.h"

namespace {

using namespace controls_test;
using namespace hosted::keys;

// Byte offsets into the tuning variable: the mode takes bytes 2 and 3 at its widest and the order
// bytes 12 to 14, so the two do not overlap.
constexpr u16 ModeAt = 2;
constexpr u16 OrderAt = 12;

class OptionQuestion : public QuestionPage {
protected:
    // Fan modes of a two-byte question; the second has no text, so that stepping passes it.
    SetupOneOfControl& ShowModes(u16 stored, u16 standard)
    {
        IfrBuilder ifr;
        ifr.OneOf(
            {.prompt = u"Fan Mode", .help = u"How the fans run", .id = 1, .varStore = TuningVarStore, .offset = ModeAt},
            IfrNumericSize::Size2, [&] {
                // Both bytes of a value are equal, so a write of one byte alone would show: going
                // from 0x0101 to 0x0303 it would leave {3, 1} in place of {3, 3}.
                ifr.Option(u"Quiet", 0x0101);
                ifr.Option(u"", 0x0202);
                ifr.Option(u"Full", 0x0303);
            });
        // The bytes go in low byte first, the order in which UEFI platforms keep a two-byte value.
        return Show<SetupOneOfControl>(ifr, ControlType::OneOf, ModeAt,
                                       {static_cast<u8>(stored), static_cast<u8>(stored >> 8)},
                                       {static_cast<u8>(standard), static_cast<u8>(standard >> 8)});
    }
};

TEST_F(OptionQuestion, PlusAndMinusWrapAndPassOptionsWithoutText)
{
    SetupOneOfControl& modes = ShowModes(0x0101, 0x0101);
    modes.Draw();
    // From Quiet, plus passes the empty 0x0202 and lands on Full. The next plus wraps to Quiet,
    // and minus wraps the other way to Full again.
    EXPECT_EQ(Press(modes, hosted::Key(u'+')), EFI_SUCCESS);
    EXPECT_EQ(Cached(ModeAt, 2), (std::vector<u8>{3, 3}));
    Press(modes, hosted::Key(u'+'));
    EXPECT_EQ(Cached(ModeAt, 2), (std::vector<u8>{1, 1}));
    Press(modes, hosted::Key(u'-'));
    EXPECT_EQ(Cached(ModeAt, 2), (std::vector<u8>{3, 3}));
}

TEST_F(OptionQuestion, ALongOptionEndsInDotsClearOfTheListArrow)
{
    // Measured with the fonts that the image carries.
    const Bytes volume = EmbeddedSetupVolume();
    EfiHandle handle = nullptr;
    // The fonts come from this volume, so it has to be processed before LoadFonts can find them.
    ASSERT_EQ(machine.CurrentBoot().ProcessFirmwareVolume(volume.data(), volume.size(), &handle), EFI_SUCCESS);
    ASSERT_EQ(LoadFonts(), EFI_SUCCESS);
    IfrBuilder ifr;
    ifr.OneOf({.prompt = u"Fan Mode", .id = 1, .varStore = TuningVarStore, .offset = ModeAt}, IfrNumericSize::Size1,
              [&] { ifr.Option(u"Performance with every fan at its highest speed", 1); });
    SetupOneOfControl& modes = Show<SetupOneOfControl>(ifr, ControlType::OneOf, ModeAt, {1}, {1});
    modes.Draw();
    const String& shown = modes.ShownValue();
    EXPECT_TRUE(shown.ends_with(u"...")) << std::string(shown.begin(), shown.end());
    // Centred in the button, the text stays off the arrow at its right end.
    const ControlMetrics& metrics = Graphics()->layout->controls;
    // Centring splits the free width in halves. With twice the arrow's width left free, the right
    // half is at least one arrow wide, which is just what the arrow needs.
    EXPECT_LE(GetStringPixelWidth(shown, 0, 0), metrics.valueWidth - 2 * metrics.valueArrowWidth);
    FreeFonts();
}

TEST_F(OptionQuestion, StepsEndAfterOneLapWhenNoOtherOptionHasText)
{
    IfrBuilder ifr;
    ifr.OneOf({.prompt = u"Fan Mode", .id = 1, .varStore = TuningVarStore, .offset = ModeAt}, IfrNumericSize::Size1,
              [&] {
                  ifr.Option(u"Quiet", 1);
                  ifr.Option(u"", 2);
              });
    SetupOneOfControl& modes = Show<SetupOneOfControl>(ifr, ControlType::OneOf, ModeAt, {1}, {1});
    modes.Draw();
    // Plus passes the empty option 2 and comes round to Quiet, where it began. The lap has to end
    // there or the search would never stop; the key still counts as handled.
    EXPECT_EQ(Press(modes, hosted::Key(u'+')), EFI_SUCCESS);
    EXPECT_EQ(Cached(ModeAt, 1), std::vector<u8>{1});
}

TEST_F(OptionQuestion, ADriverThatRebuildsThePageInItsCallbackRetiresTheControlSafely)
{
    IfrBuilder ifr;
    ifr.OneOf({.prompt = u"Fan Mode",
               .id = 1,
               .varStore = TuningVarStore,
               .offset = ModeAt,
               .flags = IfrQuestionFlags::Callback},
              IfrNumericSize::Size1, [&] {
                  ifr.Option(u"Quiet", 1);
                  ifr.Option(u"Full", 2);
              });
    // The callback is declared twice, in the opcodes by the Callback flag and in the control
    // record by CallsDriver.
    SetupOneOfControl& modes =
        Show<SetupOneOfControl>(ifr, ControlType::OneOf, ModeAt, {1}, {1}, ControlFlags::CallsDriver);
    modes.Draw();
    driver->callback = [&](BrowserAction action, QuestionId, IfrValueType, EfiIfrTypeValue*, BrowserActionRequest*) {
        if (action == BrowserAction::Changed) {
            // The driver's new forms replace the page: its controls and the opcodes that they read go.
            frame->ClearControls();
            forms.reset();
        }
        return EFI_SUCCESS;
    };
    EXPECT_EQ(Press(modes, hosted::Key(u'+')), EFI_SUCCESS);
    // The reference is still good because retired controls live until ReleaseRetiredControls;
    // after that call it must not be used.
    EXPECT_TRUE(modes.Retired());
    // The new value is stored although the page that showed it is gone.
    EXPECT_EQ(Cached(ModeAt, 1), std::vector<u8>{2});
    ReleaseRetiredControls();
}

TEST_F(OptionQuestion, AnUnmatchedValueIsRepairedAtItsFullWidthAndIsNoChangeOfTheUsers)
{
    struct Case {
        const char* what;
        u16 standard;
        std::vector<u8> repaired;
    };
    // The stored 0x0909 matches no option. A default of 0x0303 does match and is taken; 0x0707
    // does not, so the smallest option, 0x0101, is used. Both bytes have to change, or a 9 would
    // remain.
    const Case cases[] = {
        {"to the standard default", 0x0303, {3, 3}},
        {"to the smallest option when the default matches none", 0x0707, {1, 1}},
    };
    for (const Case& test : cases) {
        SetupOneOfControl& modes = ShowModes(0x0909, test.standard);
        // Cleared after the page is set up, so that a true value below could come only from the
        // repair done while drawing.
        VariableCache().changesPending = false;
        modes.Draw();
        EXPECT_EQ(Cached(ModeAt, 2), test.repaired) << test.what;
        EXPECT_FALSE(VariableCache().changesPending) << "the user changed nothing: " << test.what;
    }
}

TEST_F(OptionQuestion, ACheckboxTogglesBetweenItsTwoValues)
{
    IfrBuilder ifr;
    ifr.Checkbox({.prompt = u"Wake on LAN", .id = 1, .varStore = TuningVarStore, .offset = ModeAt});
    SetupOneOfControl& box = Show<SetupOneOfControl>(ifr, ControlType::Checkbox, ModeAt, {0}, {0});
    // The checkbox opcode lists no options, so the control supplies the two itself, with the
    // values 0 and 1.
    ASSERT_EQ(box.Options().size(), 2u);
    Press(box, hosted::Key(u'+'));
    EXPECT_EQ(Cached(ModeAt, 1), std::vector<u8>{1});
    Press(box, hosted::Key(u'+'));
    EXPECT_EQ(Cached(ModeAt, 1), std::vector<u8>{0});
}

TEST_F(OptionQuestion, EnterOpensTheListAndAChoiceIsStored)
{
    SetupOneOfControl& modes = ShowModes(0x0101, 0x0101);
    modes.Draw();
    EXPECT_EQ(Press(modes, Enter), EFI_SUCCESS);
    ASSERT_TRUE(modes.PopupOpen());
    EXPECT_TRUE(modes.Expanded());
    // A single Down leads from Quiet to Full, so the option without text is no stop in the popup
    // either.
    Press(modes, Down);
    Press(modes, Enter);
    EXPECT_FALSE(modes.PopupOpen());
    EXPECT_FALSE(modes.Expanded());
    EXPECT_EQ(Cached(ModeAt, 2), (std::vector<u8>{3, 3}));

    Press(modes, Enter);
    // Escape closes the popup and keeps the earlier choice, unlike in the ordered list, where it
    // commits.
    Press(modes, Escape);
    EXPECT_FALSE(modes.PopupOpen());
    EXPECT_EQ(Cached(ModeAt, 2), (std::vector<u8>{3, 3}));
}

TEST_F(OptionQuestion, AReadOnlyQuestionTakesNoKeys)
{
    IfrBuilder ifr;
    ifr.Checkbox({.prompt = u"Locked",
                  .id = 1,
                  .varStore = TuningVarStore,
                  .offset = ModeAt,
                  .flags = IfrQuestionFlags::ReadOnly});
    // The lock is given in the opcodes as ReadOnly and in the record as Locked. The refused keys
    // come back as EFI_UNSUPPORTED and the stored byte stays 0.
    SetupOneOfControl& box =
        Show<SetupOneOfControl>(ifr, ControlType::Checkbox, ModeAt, {0}, {0}, ControlFlags::Locked);
    EXPECT_EQ(Press(box, hosted::Key(u'+')), EFI_UNSUPPORTED);
    EXPECT_EQ(Press(box, Enter), EFI_UNSUPPORTED);
    EXPECT_EQ(Cached(ModeAt, 1), std::vector<u8>{0});
}

class OrderQuestion : public QuestionPage {
protected:
    SetupOrderedListControl& ShowOrder(std::vector<u8> stored)
    {
        IfrBuilder ifr;
        // Up to three entries of one byte each, so the stored order is three bytes long, each byte
        // holding the value of an option.
        ifr.OrderedList({.prompt = u"Fan Order", .id = 1, .varStore = TuningVarStore, .offset = OrderAt}, 3,
                        IfrValueType::Number8, 0, [&] {
                            ifr.Option(u"CPU Fan", 1);
                            ifr.Option(u"Case Fan", 2);
                            ifr.Option(u"Pump", 3);
                        });
        return Show<SetupOrderedListControl>(ifr, ControlType::OrderedList, OrderAt, stored, {1, 2, 3});
    }

    // Reads the order that the control holds, which differs from the cached one while the popup is
    // open and entries have moved.
    std::vector<u8> Order(const SetupOrderedListControl& list)
    {
        std::vector<u8> values;
        for (const auto& option : list.Options())
            values.push_back(static_cast<u8>(option.value));
        return values;
    }
};

TEST_F(OrderQuestion, TheStoredOrderDecidesWhatComesFirst)
{
    // Pump is declared last but its value 3 is stored first, so it leads; the declared order gives
    // way to the stored one.
    SetupOrderedListControl& order = ShowOrder({3, 1, 2});
    order.Draw();
    EXPECT_EQ(Order(order), (std::vector<u8>{3, 1, 2}));
}

TEST_F(OrderQuestion, MovesInTheListAreCommittedWhenItCloses)
{
    SetupOrderedListControl& order = ShowOrder({1, 2, 3});
    order.Draw();
    ASSERT_EQ(Press(order, Enter), EFI_SUCCESS);
    ASSERT_TRUE(order.PopupOpen());
    EXPECT_EQ(order.MoveEntry(true), EFI_NOT_FOUND);  // The first goes no higher.
    Press(order, Down);
    // Down has selected Case Fan, value 2, and plus moves it above CPU Fan, which turns {1, 2, 3}
    // into {2, 1, 3}.
    Press(order, hosted::Key(u'+'));
    EXPECT_EQ(Order(order), (std::vector<u8>{2, 1, 3}));
    EXPECT_EQ(Cached(OrderAt, 3), (std::vector<u8>{1, 2, 3}));  // Not before the list closes.
    Press(order, Escape);
    EXPECT_FALSE(order.PopupOpen());
    EXPECT_EQ(Cached(OrderAt, 3), (std::vector<u8>{2, 1, 3}));
}

TEST_F(OrderQuestion, ClosingWithoutAMoveStillCommits)
{
    SetupOrderedListControl& order = ShowOrder({3, 1, 2});
    order.Draw();
    // Changes the cache behind the control, which took its order when drawn. The first Enter opens
    // the popup and the second closes it, and closing writes {3, 1, 2} over the nines even though
    // nothing was moved.
    VariableCache().WriteValue(Tuning, OrderAt, std::vector<u8>{9, 9, 9});
    Press(order, Enter);
    Press(order, Enter);
    EXPECT_EQ(Cached(OrderAt, 3), (std::vector<u8>{3, 1, 2}));
}

}  // namespace
