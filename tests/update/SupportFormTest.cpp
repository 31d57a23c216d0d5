#include <gtest/gtest.h>
#include <tuple>

#include "BuildSettings.h"
#include "core/support/Protocols.h"
#include "render/GraphicsContext.h"
#include "render/layout/LayoutTable.h"
#include "tests/ui/dialogs/DialogFixture.h"
#include "tests/update/RecordedBoxes.h"
#include "tests/update/ScriptedMail.h"
#include "tools/ToolLoop.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/widgets/ScrollBar.h"
#include "update/support/SupportForm.h"

namespace {

namespace k = hosted::keys;

// The editors apart from the screen, with every character 10 pixels wide.
const TextWidth TenPixels = [](StringView text) { return static_cast<i32>(text.size()) * 10; };

TEST(SupportFormInput, AFieldRefusesTheCharacterBeyondItsCapacity)
{
    for (const u16 capacity : {u16{50}, u16{150}}) {
        SupportTextField field{.capacity = capacity};
        for (u16 typed = 0; typed < capacity; ++typed)
            EXPECT_EQ(field.EditKey(ActionCode::Letter, u'x'), KeyOutcome::Handled);
        EXPECT_EQ(field.text.size(), capacity - 1u) << "the last one is refused";
    }
}

TEST(SupportFormInput, TheLanguageFieldTakesNoTypingButLosesCharacters)
{
    SupportTextField language{.pickOnly = true};
    language.SetText(u"German");
    language.cursor = 6;
    language.EditKey(ActionCode::Letter, u'x');
    EXPECT_EQ(language.text, u"German");
    language.EditKey(ActionCode::Backspace, 0);
    EXPECT_EQ(language.text, u"Germa");
    EXPECT_EQ(language.EditKey(ActionCode::Up, 0), KeyOutcome::Unhandled) << "the form's, which steps the language";
}

TEST(SupportFormInput, ALineBreakIsOneStepForTheCursorAndGoesWhole)
{
    DescriptionEditor description;
    description.SetCells(10, 3);
    description.Wrap(TenPixels, 100);
    for (const char16_t c : std::u16string_view(u"ab"))
        description.EditKey(ActionCode::Letter, c, 3);
    description.EditKey(ActionCode::Enter, 0, 3);
    EXPECT_EQ(description.text, u"ab\r\n");
    description.EditKey(ActionCode::Left, 0, 3);
    EXPECT_EQ(description.cursor, 2u) << "Left jumps over both characters of the break";
    description.EditKey(ActionCode::Right, 0, 3);
    EXPECT_EQ(description.cursor, 4u);
    description.EditKey(ActionCode::Backspace, 0, 3);
    EXPECT_EQ(description.text, u"ab");
    EXPECT_EQ(description.Capacity(), 61u) << "2 x (10 x 3 + 1) - 1";
}

TEST(SupportFormInput, ALongDescriptionScrollsWithTheCursorAndBackToTheTop)
{
    DescriptionEditor description;
    description.SetCells(10, 3);
    description.Wrap(TenPixels, 100);
    const std::u16string_view words = u"one two three four five six seven eight nine ten";
    for (const char16_t c : words)
        description.EditKey(ActionCode::Letter, c, 3);
    // Lines of at most ten characters, broken at spaces: "one two", "three four", "five six", "seven", ...
    EXPECT_EQ(description.Lines().size(), 6u);
    EXPECT_EQ(description.firstLine, 3u) << "the cursor's line is the last one shown";
    description.EditKey(ActionCode::Up, 0, 3);
    description.EditKey(ActionCode::Home, 0, 3);
    EXPECT_EQ(description.cursor, 34u) << "the start of \"eight nine\"";
    while (description.text.size() > 10)
        description.EditKey(ActionCode::Backspace, 0, 3), description.EditKey(ActionCode::End, 0, 3);
    EXPECT_LE(description.Lines().size(), 3u);
    EXPECT_EQ(description.firstLine, 0u) << "a text that fits shows line 1 again";
}

TEST(SupportFormInput, TheScrollBarMovesTheViewAndPullsTheCursorIntoIt)
{
    DescriptionEditor description;
    description.SetCells(10, 3);
    description.Wrap(TenPixels, 100);
    for (const char16_t c : std::u16string_view(u"one two three four five six seven eight nine ten"))
        description.EditKey(ActionCode::Letter, c, 3);
    description.EditKey(ActionCode::Home, 0, 3);
    description.EditKey(ActionCode::Right, 0, 3);
    ASSERT_EQ(description.LineOfCursor(), 5u);
    description.ScrollTo(0, 3);
    EXPECT_EQ(description.firstLine, 0u);
    EXPECT_EQ(description.LineOfCursor(), 2u) << "the last line shown";
    EXPECT_EQ(description.cursor, description.Lines()[2].start + 1) << "in its column";
    description.ScrollTo(99, 3);
    EXPECT_EQ(description.firstLine, 3u) << "never past the last full view";
    EXPECT_EQ(description.LineOfCursor(), 3u);
}

TEST(SupportFormInput, TabWalksTheFormAndReachesTheDeleteButtonOnlyWithAFile)
{
    std::vector<SupportFocus> walk;
    for (SupportFocus focus = SupportFocus::Subject; walk.size() < 7; focus = NextSupportFocus(focus, false))
        walk.push_back(focus);
    EXPECT_EQ(walk,
              (std::vector{SupportFocus::Subject, SupportFocus::AttachButton, SupportFocus::IssueButton,
                           SupportFocus::Description, SupportFocus::Submit, SupportFocus::Cancel, SupportFocus::Name}));
    EXPECT_EQ(NextSupportFocus(SupportFocus::AttachButton, true), SupportFocus::DeleteButton);
}

TEST(SupportFormInput, StepsOfTheIssueButtonPassTheCategories)
{
    usize row = 0;
    std::vector<usize> visited;
    for (int step = 0; step < 3; ++step)
        visited.push_back(row = StepIssueRow(row, 1));
    EXPECT_EQ(visited, (std::vector<usize>{1, 2, 4}));
    EXPECT_EQ(StepIssueRow(1, -1), 1u) << "row 0 is a category";
    EXPECT_EQ(StepIssueRow(IssueRowCount - 1, 1), IssueRowCount - 1);
}

// The form on the setup screen, its own loop running on the boot's stack while the test presses keys.
class SupportFormTest : public DialogFixture {
protected:
    explicit SupportFormTest(const std::function<void(Machine&)>& beforeBoot = {}) : DialogFixture(1, beforeBoot)
    {
        ScriptedMail::current = &mail_;
        EXPECT_TRUE(InstallProtocol(ScriptedMailClient));
    }
    ~SupportFormTest() override
    {
        form_.reset();
        ScriptedMail::current = nullptr;
    }

    void OpenForm()
    {
        form_ = std::make_unique<SupportRequestForm>();
        ASSERT_EQ(form_->Initialize(), EFI_SUCCESS);
        Open([this] { RunToolLoop(*form_); });
        ASSERT_FALSE(Finished());
    }

    void Type(std::u16string_view text)
    {
        for (const char16_t c : text)
            Press({c});
    }
    // Each field in Tab order from Name to Subject, Language by its Down key.
    void FillFields(std::initializer_list<std::u16string_view> texts, u16 languageSteps = 0)
    {
        usize field = 0;
        for (const std::u16string_view text : texts) {
            if (field++ == static_cast<usize>(SupportField::Language)) {
                for (u16 step = 0; step < languageSteps; ++step)
                    Press({k::Down});
            } else {
                Type(text);
            }
            Press({k::Tab});
        }
    }
    // From Subject (after FillFields), through the attach and issue buttons, to the description.
    void WriteDescription(std::u16string_view text)
    {
        Press({k::Tab, k::Tab});
        Type(text);
    }
    static std::u16string Message()
    {
        const MessageBoxWindow* box = RunningMessageBox();
        return box ? std::u16string(box->Message()) : std::u16string();
    }

    RecordedBoxes boxes_;
    ScriptedMail mail_;
    std::unique_ptr<SupportRequestForm> form_;
};

// With a stick that holds a file to attach.
class SupportFormWithAFile : public SupportFormTest {
protected:
    SupportFormWithAFile()
        : SupportFormTest(
              [](Machine& machine) { machine.AddUsbStick().Write(u"\\LOG.TXT", std::vector<u8>{'f', 'a', 'n', '\n'}); })
    {
    }
};

}  // namespace

TEST_F(SupportFormWithAFile, AFailedSendDropsTheAttachmentItShowed)
{
    OpenForm();
    FillFields({u"Ada", u"555", u"UK", u"ada@example.org", u"", u"Linux", u"Fan"}, 1);
    ASSERT_EQ(form_->Focus(), SupportFocus::AttachButton);
    Press({k::Enter});                      // The file dialog.
    Press({k::Enter, k::Enter, k::Enter});  // Its disks, the stick, the file.
    ASSERT_TRUE(form_->FileAttached());
    EXPECT_EQ(form_->AttachmentLine(), u"LOG.TXT");
    Press({k::Enter});
    EXPECT_EQ(Message(), u"Only one attached file is allowed.");
    Press({k::Enter});

    mail_.sendStatus = EFI_DEVICE_ERROR;
    Press({k::Tab, k::Tab, k::Tab});  // Delete button, issue button, description.
    Type(u"x");
    Press({k::Tab, k::Enter, k::Enter});  // Submit, and Ok to the address.
    ASSERT_EQ(mail_.attachments.size(), 1u);
    EXPECT_EQ(mail_.attachments[0].first, u"LOG.TXT");
    ASSERT_FALSE(RecordedBoxes::shown.empty());
    EXPECT_TRUE(RecordedBoxes::shown.back().message.starts_with(u"Server connection error! ($"));
    EXPECT_FALSE(Finished()) << "the form stays open with what was typed";
    EXPECT_FALSE(form_->FileAttached());
    EXPECT_EQ(form_->AttachmentLine(), u"Attach a file under 3MB to show us your issue.");
    EXPECT_EQ(form_->Field(SupportField::Subject).text, u"Fan");
}

TEST_F(SupportFormTest, ChecksTheFieldsBeforeItSendsAndStaysOpen)
{
    OpenForm();
    FillFields({u"Ada", u"555", u"UK", u"ada@", u"", u"Linux", u""}, 1);
    EXPECT_EQ(form_->Focus(), SupportFocus::AttachButton);
    Press({k::Tab, k::Tab, k::Tab, k::Enter});  // Issue button, description, Submit.
    EXPECT_EQ(Message(), u"All fields must be filled out in order to submit your request.") << "the empty Subject";
    Press({k::Enter});
    form_->Field(SupportField::Subject).SetText(u"No display");
    form_->Description().text = u"Dark";
    Press({k::Enter});
    EXPECT_EQ(Message(), u"Please enter the correct e-Mail address.");
    Press({k::Enter});
    EXPECT_FALSE(Finished());
    EXPECT_TRUE(mail_.recipient.empty());
}

TEST_F(SupportFormTest, SubmitSendsTheRequestToTheLanguagesAddressAndCloses)
{
    OpenForm();
    FillFields({u"Ada", u"555", u"Japan", u"ada@example.org", u"", u"Linux", u"No display"}, 2);
    EXPECT_EQ(form_->Field(SupportField::Language).text, u"German");
    EXPECT_EQ(form_->LanguageIndex(), 2u);
    // The issue: Down on its button steps to the first issue.
    Press({k::Tab, k::Down, k::Tab});
    Type(u"It stays dark");
    Press({k::Tab, k::Enter});
    EXPECT_EQ(Message(),
              u"Please make sure the e-mail address and helps to accelerate the speed of reply.\n"
              u"ada@example.org\n");
    Press({k::Enter});
    EXPECT_TRUE(Finished()) << "a request that went out closes the form";
    EXPECT_EQ(mail_.recipient, BuildSettings::SupportMailbox3);
    EXPECT_NE(mail_.body.find("Issue Item :MAC address invalid in both CMOS and Flash.\n"), std::string::npos)
        << mail_.body;
    EXPECT_NE(mail_.body.find("Problem Description:\nIt stays dark\n"), std::string::npos);
}

TEST_F(SupportFormTest, CancelKeepsTheContactDetailsForTheNextForm)
{
    OpenForm();
    FillFields({u"Ada Lovelace, Countess of Lovelace, Mathematician", u"555", u"UK", u"ada@example.org", u"", u"Linux",
                u"No display"},
               3);
    // To Cancel: attach, issue, description, Submit, Cancel.
    Press({k::Tab, k::Tab, k::Tab, k::Tab, k::Enter});
    ASSERT_TRUE(Finished());

    OpenForm();
    EXPECT_EQ(form_->Field(SupportField::Name).text, u"Ada Lovelace, Countess of Lovel")
        << "31 characters and the terminator are kept";
    EXPECT_EQ(form_->Field(SupportField::Country).text, u"UK");
    EXPECT_EQ(form_->Field(SupportField::Email).text, u"ada@example.org");
    EXPECT_EQ(form_->Field(SupportField::Language).text, u"English-Europe");
    EXPECT_EQ(form_->LanguageIndex(), 3u) << "found from the stored name";
    EXPECT_TRUE(form_->Field(SupportField::Os).text.empty());
    EXPECT_TRUE(form_->Field(SupportField::Subject).text.empty());
    Press({k::Escape});
    EXPECT_TRUE(Finished());
}

TEST_F(SupportFormTest, TheIssueListChoosesAnIssueButNoCategory)
{
    OpenForm();
    for (int tab = 0; tab < 8; ++tab)
        Press({k::Tab});
    ASSERT_EQ(form_->Focus(), SupportFocus::IssueButton);
    Press({k::Enter});
    ASSERT_TRUE(form_->IssueListOpen());
    Press({k::Enter});
    EXPECT_TRUE(form_->IssueListOpen()) << "the first row is the category \"POST Issues.\"";
    Press({k::Down, k::Down, k::Enter});
    EXPECT_FALSE(form_->IssueListOpen());
    EXPECT_EQ(form_->IssueLabel(), u"1394 GUID invalid in both CMOS and Flash.");
    EXPECT_EQ(form_->Focus(), SupportFocus::IssueButton);
}

TEST_F(SupportFormTest, TheLanguagePickerPutsTheChosenNameIntoTheField)
{
    OpenForm();
    for (int tab = 0; tab < 4; ++tab)
        Press({k::Tab});
    ASSERT_EQ(form_->Focus(), SupportFocus::Language);
    Press({k::Enter});  // The picker opens under the field.
    Press({k::Down, k::Down, k::Enter});
    EXPECT_EQ(form_->Field(SupportField::Language).text, u"German");
    EXPECT_EQ(form_->LanguageIndex(), 2u);
    EXPECT_FALSE(Finished());
}

TEST_F(SupportFormTest, TheDescriptionsScrollBarComesWithMoreLinesThanTheBoxAndItsArrowsMoveTheView)
{
    OpenForm();
    FillFields({u"Ada", u"555", u"UK", u"ada@example.org", u"", u"Linux", u"Fan"}, 1);
    WriteDescription(u"first");
    for (int line = 0; line < 20; ++line)
        Press({k::Enter});
    DescriptionEditor& description = form_->Description();
    const usize first = description.firstLine;
    ASSERT_GT(first, 0u) << "the view follows the cursor down";
    const ScrollBarControl* bar = form_->DescriptionScrollBar();
    ASSERT_TRUE(bar);
    const Rect box = form_->DescriptionBox();
    EXPECT_TRUE(box.Contains(Rect{bar->x, bar->y, bar->width, bar->height})) << "at the box's right edge";

    // A click on the bar's up arrow, at the top of the middle of its lane.
    const auto clickUpArrow = [&, x = bar->x + bar->width / 2, y = bar->y + 2] {
        auto action = ActionObject::Create();
        EXPECT_TRUE(action);
        (*action)->kind = ActionKind::Pointer;
        (*action)->pointer = {.x = u32(x), .y = u32(y), .event = PointerEvent::Click};
        return form_->HandleAction(**action);
    };
    EXPECT_EQ(clickUpArrow(), EFI_SUCCESS);
    EXPECT_EQ(description.firstLine, first - 1);
    EXPECT_LT(description.LineOfCursor(), description.Lines().size() - 1) << "the cursor is pulled into the view";

    // Back to a text that fits: the bar goes, and the view shows line 1 again.
    Press({k::Right});  // Redrawn, the cursor's line shown once more.
    for (int line = 0; line < 20; ++line)
        Press({k::Backspace});
    EXPECT_EQ(description.text, u"first");
    EXPECT_EQ(description.firstLine, 0u);
    EXPECT_FALSE(form_->DescriptionScrollBar());
    clickUpArrow();
    EXPECT_EQ(description.firstLine, 0u);
    EXPECT_FALSE(Finished());
}

TEST(SupportFormLayout, The1920RecordServesOnly1920WideScreensOfItsTwoHeights)
{
    const SupportFormLayout& small = SupportFormLayoutFor(1024, 768);
    constexpr std::tuple<u32, u32, bool> screens[] = {
        {1920, 1080, true}, {1920, 1200, true}, {1280, 1024, false}, {800, 600, false}, {1920, 1440, false}};
    for (const auto& [width, height, wide] : screens)
        EXPECT_EQ(&SupportFormLayoutFor(width, height) == &small, !wide) << width << "x" << height;
    EXPECT_EQ(SupportFormLayoutFor(1920, 1200).screenWidth, 1920u);
}

TEST_F(SupportFormTest, TheFormStandsWhereTheRecordOf1024x768PutsIt)
{
    ASSERT_EQ(Graphics()->width, 1024);
    OpenForm();
    const Rect frame = form_->FrameRect();
    EXPECT_EQ(frame.y, 115);
    EXPECT_EQ(frame.width, 954);
    EXPECT_EQ(frame.height, 564);
    struct Place {
        Rect box;
        i32 x, width, height;
    };
    const Place places[] = {
        {form_->FieldBox(static_cast<usize>(SupportField::Name)), 114, 352, 28},
        {form_->FieldBox(static_cast<usize>(SupportField::Phone)), 561, 352, 28},
        {form_->FieldBox(static_cast<usize>(SupportField::Subject)), 114, 799, 28},
        {form_->DescriptionBox(), 40, 874, 260},
    };
    for (const Place& place : places) {
        EXPECT_EQ(place.box.x - frame.x, place.x);
        EXPECT_EQ(place.box.width, place.width);
        EXPECT_EQ(place.box.height, place.height);
    }
}
