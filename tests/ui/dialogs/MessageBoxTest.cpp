#include "core/support/Event.h"
#include "core/support/PostState.h"
#include "post/PostServices.h"
#include "render/GraphicsScreen.h"
#include "render/layout/LayoutTable.h"
#include "render/text/TextMeasure.h"
#include "tests/ui/dialogs/DialogFixture.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/PopupList.h"

namespace {

namespace k = hosted::keys;

class MessageBox : public DialogFixture {
protected:
    std::unique_ptr<MessageBoxWindow> Make(StringView title, StringView message, u8 type)
    {
        auto box = std::make_unique<MessageBoxWindow>();
        EXPECT_EQ(box->Initialize(title, message), EFI_SUCCESS);
        EXPECT_EQ(box->SetType(type), EFI_SUCCESS);
        return box;
    }

    // Shows a box and answers it with the keys.
    u8 Answer(u8 type, std::initializer_list<hosted::Key> keys)
    {
        u8 result = 0x55;
        EFI_STATUS status = EFI_NOT_STARTED;
        Open([&] { status = ShowMessageBox(u"Question", u"Go on?", type, &result); });
        EXPECT_FALSE(Finished()) << "the box waits for the user";
        Press(keys);
        EXPECT_TRUE(Finished());
        EXPECT_EQ(status, EFI_SUCCESS);
        return result;
    }

    const MessageBoxLayout& layout = LayoutTable1024.messageBox;
};

TEST(MessageLines, ARunOfLineBreaksEndsOneLine)
{
    EXPECT_EQ(MessageLines(u"first\r\nsecond\n\nthird\r"), (std::vector<StringView>{u"first", u"second", u"third"}));
    EXPECT_EQ(MessageLines(u"one"), (std::vector<StringView>{u"one"}));
    EXPECT_TRUE(MessageLines(u"").empty());
}

TEST_F(MessageBox, AShortBoxTakesTheLeastWidthAndTheMarginsAroundItsBody)
{
    auto box = Make(u"", u"Saved.", u8(MessageBoxType::Plain));
    const i32 line = Graphics()->lineHeight;
    EXPECT_EQ(box->width, layout.minimumWidth);
    EXPECT_EQ(box->height, layout.extraHeight + layout.bottom + layout.bodyGap + layout.top + line + line);
    EXPECT_EQ(box->x, (1024 - box->width) / 2);

    auto withButtons = Make(u"", u"Saved.", u8(MessageBoxType::OkCancel));
    EXPECT_EQ(withButtons->height, box->height + layout.buttonRowHeight) << "the button row";
}

TEST_F(MessageBox, KeysAndWhatTheyDoStandInTwoColumnsThatTheBoxHolds)
{
    const StringView keys =
        u"\u2190\u2192:            Select Screen\nEnter:          Select\nF10:            Save and Exit";
    auto box = std::make_unique<MessageBoxWindow>();
    box->keyColumns = true;
    ASSERT_EQ(box->Initialize(u"General Help", keys), EFI_SUCCESS);
    const GraphicsContext& context = *Graphics();
    const auto width = [&](StringView text) {
        return GetStringPixelWidth(text, context.fontWidth, context.fontHeight);
    };
    // The texts start behind the widest key, whatever spaces each line had, and the widest text fits the body.
    EXPECT_GT(box->KeyColumn(), width(u"Enter:"));
    EXPECT_LT(box->KeyColumn(), width(u"Enter:          "));
    EXPECT_GE(box->Body().width, box->KeyColumn() + width(u"Save and Exit"));
    EXPECT_EQ(box->Body().height, 3 * context.lineHeight);
    EXPECT_EQ(box->Draw(), EFI_SUCCESS);
    EXPECT_EQ(Make(u"", keys, u8(MessageBoxType::Plain))->KeyColumn(), 0) << "other boxes keep their lines";
}

TEST_F(MessageBox, EveryLineOfTheMessageIsMeasured)
{
    const StringView longer = u"A second line that is longer than the first by far";
    auto box = Make(u"", String(u"Short\r\n") + String(longer), u8(MessageBoxType::Ok));
    const i32 widest = GetStringPixelWidth(longer, 0, 0);
    ASSERT_GT(widest + layout.leftMargin + layout.rightMargin, layout.minimumWidth);
    EXPECT_EQ(box->width, widest + layout.leftMargin + layout.rightMargin);
    EXPECT_EQ(box->Body().height, 2 * Graphics()->lineHeight);
}

TEST_F(MessageBox, AWideMessageIsHeldToTheScreenAndWrapsInsideTheBox)
{
    String message;
    for (int i = 0; i < 40; ++i)
        message += u"wrapping words ";
    auto box = Make(u"Title", message, u8(MessageBoxType::Ok));
    EXPECT_EQ(box->width, 1024 - layout.rightMargin - 20);
    EXPECT_EQ(box->Body().width, box->width - layout.leftMargin - layout.rightMargin);
    const u16 lines = CountPixelWrappedLines(message, 0, 0, u64(box->Body().width));
    EXPECT_GT(lines, 2);
    EXPECT_EQ(box->Body().height, lines * Graphics()->lineHeight);
    EXPECT_EQ(box->height, layout.extraHeight + layout.bottom + layout.bodyGap + layout.top + Graphics()->lineHeight +
                               box->Body().height + layout.buttonRowHeight);
    EXPECT_LE(box->y + box->height, 768) << "a box that fits is wholly on the screen";
}

TEST_F(MessageBox, TheKeysChooseAsTheBoxTypeSays)
{
    const struct {
        u8 type;
        std::initializer_list<hosted::Key> keys;
        u8 result;
    } cases[] = {
        {u8(MessageBoxType::YesNo), {k::Escape}, SecondButton},
        {u8(MessageBoxType::YesNo), {k::Enter}, FirstButton},
        {u8(MessageBoxType::YesNo), {k::Right, k::Enter}, SecondButton},
        {u8(MessageBoxType::NoYes), {k::Enter}, SecondButton},
        {u8(MessageBoxType::NoYes), {k::Left, k::Enter}, FirstButton},
        {u8(MessageBoxType::OkCancel), {k::Right, k::Left, k::Enter}, FirstButton},
        {17, {k::Right, k::Enter}, FirstButton},  // Only the low bits count: one Ok button.
        {u8(MessageBoxType::Ok), {k::Escape}, SecondButton},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Answer(c.type, c.keys), c.result) << int(c.type);
}

TEST_F(MessageBox, APlainBoxTakesEnterAndEndsOnlyOnEscape)
{
    u8 result = 0x55;
    Open([&] { ShowMessageBox(u"", u"Wait", u8(MessageBoxType::Plain), &result); });
    Press({k::Enter, k::Left});
    EXPECT_FALSE(Finished());
    Press({k::Escape});
    EXPECT_TRUE(Finished());
    EXPECT_EQ(result, SecondButton);
}

TEST(MessageBoxWithoutDisplay, ABoxThatCannotBeShownIsAnErrorWithNoResult)
{
    Machine machine({.display = false});
    machine.Attach();
    u8 result = 0;
    EXPECT_EQ(ShowMessageBox(u"", u"Lost", u8(MessageBoxType::Ok), &result), EFI_NOT_READY);
    EXPECT_EQ(result, NoResult);
    EXPECT_EQ(ShowMessageBoxFromTemplate({.title = 0, .package = OwnPackage(), .message = 0}, 1), NoResult);
    const PopupItem item{};
    u16 selection = 0;
    EXPECT_EQ(RunPopupList(OwnPackage(), 0, &item, 1, &selection), EFI_NOT_READY) << "not a choice";
}

TEST_F(MessageBox, WithoutAScreenABoxOpensOneAndPutsBackWhatTheDisplayShowed)
{
    CloseGraphicsScreen();
    machine_.Screen().Fill(0, 0, 1024, 768, {.blue = 0x40, .green = 0x20, .red = 0x10});
    const u32 before = Shown(512, 384);
    u8 result = 0x55;
    Open([&] { ShowMessageBox(u"POST", u"A message during POST", u8(MessageBoxType::Ok), &result); });
    EXPECT_NE(Graphics(), nullptr);
    EXPECT_NE(Shown(512, 384), before) << "the box is shown";
    Press({k::Enter});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(result, FirstButton);
    EXPECT_EQ(Graphics(), nullptr);
    EXPECT_EQ(Shown(512, 384), before);
    EXPECT_EQ(Shown(3, 3), before);
}

TEST_F(MessageBox, ThePostServicesBoxIsTheMessageBoxOnATextConsole)
{
    u8 result = 0x55;
    Open([&] { ShowPostMessageBox(u"POST", u"Continue?", u8(MessageBoxType::YesNo), &result); });
    Press({k::Right, k::Enter});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(result, SecondButton);

    // Over the text POST screen, as over any other.
    Post().state = PostState::TextScreen;
    Open([&] { ShowPostMessageBox(u"POST", u"Continue?", u8(MessageBoxType::YesNo), &result); });
    Press({k::Enter});
    Post().state = PostState::DriverStart;
    ASSERT_TRUE(Finished());
    EXPECT_EQ(result, FirstButton);

    auto* console = std::exchange(machine_.SystemTable().conOut, nullptr);
    EXPECT_EQ(ShowPostMessageBox(u"POST", u"Continue?", u8(MessageBoxType::YesNo), &result), EFI_NOT_READY);
    machine_.SystemTable().conOut = console;
}

TEST_F(MessageBox, TheExtendedBoxChecksItsArgumentsFirst)
{
    const StringId options[5] = {1, 1, 1, 1, 1};
    const KeyBinding f10{ScanCode::F10, 0, KeyShiftState::None};
    const u8 choice = u8(MessageBoxType::Choice);
    EXPECT_EQ(ShowMessageBoxEx(nullptr, u"m", nullptr, 0, 1, nullptr, 0, nullptr, 0, nullptr, nullptr),
              EFI_INVALID_PARAMETER);
    EXPECT_EQ(ShowMessageBoxEx(u"t", u"m", nullptr, 0, choice, nullptr, 0, nullptr, 0, nullptr, nullptr),
              EFI_INVALID_PARAMETER);
    EXPECT_EQ(ShowMessageBoxEx(u"t", u"m", nullptr, 0, 1, nullptr, 2, nullptr, 0, nullptr, nullptr),
              EFI_INVALID_PARAMETER);
    EXPECT_EQ(ShowMessageBoxEx(u"t", u"m", nullptr, 0, 1, nullptr, 0, nullptr, 1, nullptr, nullptr),
              EFI_INVALID_PARAMETER);
    EXPECT_EQ(ShowMessageBoxEx(u"t", u"m", nullptr, 0, choice, options, 5, &f10, 1, nullptr, nullptr), EFI_UNSUPPORTED);
    auto* input = std::exchange(machine_.SystemTable().conIn, nullptr);
    EXPECT_EQ(ShowMessageBoxEx(u"t", u"m", nullptr, 0, 1, nullptr, 0, nullptr, 0, nullptr, nullptr), EFI_NOT_READY);
    machine_.SystemTable().conIn = input;
}

TEST_F(MessageBox, ABoundKeyEndsTheExtendedBoxWithoutAResult)
{
    const StringId options[3] = {1, 1, 1};
    const KeyBinding f10{ScanCode::F10, 0, KeyShiftState::None};
    u8 result = 0x55;
    KeyBinding pressed{};
    EFI_STATUS status = EFI_NOT_STARTED;
    Open([&] {
        status = ShowMessageBoxEx(u"Choose", u"Which one?", nullptr, 0, u8(MessageBoxType::Choice), options, 3, &f10, 1,
                                  &result, &pressed);
    });
    Press({k::Right, k::F10});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(status, EFI_SUCCESS);
    EXPECT_EQ(result, 0x55);
    EXPECT_EQ(pressed.scanCode, ScanCode::F10);

    Open([&] {
        status = ShowMessageBoxEx(u"Choose", u"Which one?", nullptr, 0, u8(MessageBoxType::Choice), options, 3, &f10, 1,
                                  &result, &pressed);
    });
    Press({k::Right, k::Right, k::Right, k::Enter});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(result, 2) << "the choice stops at the last option";

    result = 0x55;
    Open([&] {
        status = ShowMessageBoxEx(u"Note", u"Any key", u"legend", 0, u8(MessageBoxType::Plain), nullptr, 0, nullptr, 0,
                                  &result, nullptr);
    });
    Press({u'x'});
    EXPECT_TRUE(Finished()) << "a plain box without keys ends at the first key";
    EXPECT_EQ(result, 0x55);
}

TEST_F(MessageBox, TheExtendedBoxClearsTheTextConsoleWhenAskedAndFlushesItAfterEachAction)
{
    static int clears = 0;
    static int flushes = 0;
    static u8 attribute = 0;
    static constexpr TextScreenAccess counting{
        .clear =
            [](u8 with) {
                ++clears;
                attribute = with;
            },
        .flush = [] { ++flushes; },
    };
    SetTextScreenAccess(&counting);
    Open([&] {
        ShowMessageBoxEx(u"Note", u"Any key", nullptr, MessageBoxClearsTextScreen | 1, u8(MessageBoxType::Plain),
                         nullptr, 0, nullptr, 0, nullptr, nullptr);
    });
    Press({k::Enter});
    SetTextScreenAccess(nullptr);
    EXPECT_TRUE(Finished());
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(attribute, 0x07);
    EXPECT_GE(flushes, 1);
}

TEST_F(MessageBox, ATimedBoxClosesItselfAndASecondOneClosesTheFirst)
{
    FlushLayers();
    const u32 before = Shown(512, 384);
    EfiEvent timer = nullptr;
    ASSERT_EQ(ShowTimedInfoBox(u"Info", u"Three seconds", 3, &timer), EFI_SUCCESS);
    EXPECT_NE(timer, nullptr);
    EXPECT_NE(Shown(512, 384), before) << "shown at once, without the caller's flush";
    machine_.Advance(std::chrono::milliseconds(2900));
    EXPECT_TRUE(TimedInfoBoxShown());
    machine_.Advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(TimedInfoBoxShown());
    EXPECT_EQ(Shown(512, 384), before);

    ASSERT_EQ(ShowTimedInfoBox(u"Info", u"Stays", 0, nullptr), EFI_SUCCESS);
    ASSERT_EQ(ShowTimedInfoBox(u"Info", u"Replaces it", 1, nullptr), EFI_SUCCESS);
    machine_.Advance(std::chrono::milliseconds(1100));
    EXPECT_FALSE(TimedInfoBoxShown());
    EXPECT_EQ(Shown(512, 384), before) << "nothing of the first box is left";
}

TEST_F(MessageBox, TheProgressBoxIsTheCallersFromOpeningToClosing)
{
    MessageBoxWindow* box = nullptr;
    const char16_t* message = u"Copying";
    ASSERT_EQ(ShowProgressBox(u8(ProgressBoxAction::Open), u"Copy", message, 0, 0, &box, nullptr), EFI_SUCCESS);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Type(), MessageBoxType::Progress);
    KeyBinding pressed{};
    machine_.CurrentBoot().keyboard.Press({{ScanCode::Escape, 0}, {KeyShiftState::Valid, KeyToggleState::None}});
    EXPECT_EQ(ShowProgressBox(u8(ProgressBoxAction::Update), nullptr, u"Half way", 0, 50, &box, &pressed), EFI_SUCCESS);
    EXPECT_EQ(box->Message(), u"Half way");
    EXPECT_EQ(box->progressValue, 50u);
    EXPECT_EQ(pressed.scanCode, ScanCode::Escape) << "the key read while it stands";
    EXPECT_EQ(ShowProgressBox(u8(ProgressBoxAction::Update), nullptr, nullptr, 0, 70, &box, nullptr), EFI_SUCCESS);
    EXPECT_EQ(box->Message(), u"Half way") << "no message keeps the last one";
    EXPECT_EQ(ShowProgressBox(u8(ProgressBoxAction::Close), nullptr, nullptr, 0, 0, &box, nullptr), EFI_SUCCESS);
    EXPECT_EQ(box, nullptr);
    MessageBoxWindow* none = nullptr;
    EXPECT_EQ(ShowProgressBox(u8(ProgressBoxAction::Update), nullptr, nullptr, 0, 10, &none, nullptr), EFI_UNSUPPORTED);
    EXPECT_STREQ(reinterpret_cast<const char*>(message), reinterpret_cast<const char*>(u"Copying"));
}

}  // namespace
