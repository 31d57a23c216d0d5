#include "tests/ui/dialogs/DialogFixture.h"
#include "ui/dialogs/UpdateDialog.h"

namespace {

namespace k = hosted::keys;

const char16_t* const Short = u"CPU ratio: 42 -> 45";

class Update : public DialogFixture {
protected:
    u16 Answer(UpdateButtonSet buttons, std::initializer_list<hosted::Key> keys, const char16_t* text = Short)
    {
        u16 result = 7;
        EFI_STATUS status = EFI_NOT_STARTED;
        Open([&] { status = RunUpdateDialog(u"DRAM", text, nullptr, result, 0, buttons); });
        EXPECT_FALSE(Finished()) << "the dialog waits for the user";
        Press(keys);
        EXPECT_TRUE(Finished());
        EXPECT_EQ(status, EFI_SUCCESS);
        return result;
    }

    std::unique_ptr<UpdateDialog> Make(String text, usize indent = 0, String heading = {})
    {
        auto dialog = *UpdateDialog::Create();
        dialog->text = std::move(text);
        dialog->heading = std::move(heading);
        dialog->wrapIndent = indent;
        EXPECT_EQ(dialog->Initialize(nullptr), EFI_SUCCESS);
        return dialog;
    }
};

TEST_F(Update, TheSecondButtonIsPreselectedAndTheKeysChoose)
{
    const struct {
        UpdateButtonSet buttons;
        std::initializer_list<hosted::Key> keys;
        u16 answer;
    } cases[] = {
        {UpdateButtonSet::OkCancel, {k::Enter}, 0},
        {UpdateButtonSet::OkCancel, {k::Left, k::Enter}, 1},
        {UpdateButtonSet::UpdateCancel, {k::Tab, k::Enter}, 1},
        {UpdateButtonSet::UpdateCancel, {k::Left, k::Right, k::Enter}, 0},
        {UpdateButtonSet::YesNo, {k::Escape}, 0},
        {UpdateButtonSet::Ok, {k::Enter}, 1},
        {UpdateButtonSet::None, {k::Enter}, 0},  // No button to agree with.
    };
    for (usize i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Answer(cases[i].buttons, cases[i].keys), cases[i].answer) << "case " << i;
}

TEST_F(Update, ANullTextShowsNothing)
{
    u16 result = 5;
    EXPECT_EQ(RunUpdateDialog(u"DRAM", nullptr, nullptr, result, 0, UpdateButtonSet::OkCancel), EFI_UNSUPPORTED);
    EXPECT_EQ(result, 5);
}

TEST_F(Update, ALongTextScrollsAndStopsAtItsEnd)
{
    auto fits = Make(Short);
    EXPECT_FALSE(fits->ScrollNeeded());
    const u16 wide = fits->columns;

    String text;
    for (int line = 0; line < 40; ++line)
        text += u"tCL 16 -> 18\n";  // The last LF ends the last line.
    auto dialog = Make(text);
    ASSERT_TRUE(dialog->ScrollNeeded());
    EXPECT_LT(dialog->columns, wide) << "room for the bar";
    EXPECT_EQ(dialog->lineCount, 40);
    ASSERT_EQ(dialog->Draw(), EFI_SUCCESS);
    ASSERT_NE(dialog->ScrollBar(), nullptr);
    for (int press = 0; press < 60; ++press)
        EXPECT_EQ(dialog->HandleAction(Key(ScanCode::Down)), EFI_SUCCESS);
    EXPECT_EQ(dialog->lastLine, 39);
    EXPECT_EQ(dialog->firstLine, 40 - dialog->visibleLines);
    for (int press = 0; press < 60; ++press)
        dialog->HandleAction(Key(ScanCode::Up));
    EXPECT_EQ(dialog->firstLine, 0);
    EXPECT_EQ(dialog->lastLine, dialog->visibleLines - 1);
    EXPECT_EQ(dialog->HandleAction(Key(ScanCode::Escape)), EFI_ABORTED);
}

TEST_F(Update, ContinuationLinesAreIndentedAndAWordWithoutBlanksIsCut)
{
    auto dialog = Make(u"x", 4);
    const String word(static_cast<usize>(dialog->columns) + 10, u'W');
    dialog->text = u"Region BIOS " + String(static_cast<usize>(dialog->columns), u'a') + u" tail\n" + word;
    const std::vector<String> lines = dialog->WrappedLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], u"Region BIOS");
    EXPECT_EQ(lines[1].substr(0, 4), u"    ") << "a continuation after a blank";
    const auto cut = std::ranges::find_if(lines, [](const String& line) { return line.starts_with(u"WW"); });
    ASSERT_NE(cut, lines.end());
    EXPECT_LT(cut->size(), word.size());
    EXPECT_FALSE((cut + 1)->starts_with(u" ")) << "a cut word goes on unindented";
}

}  // namespace
