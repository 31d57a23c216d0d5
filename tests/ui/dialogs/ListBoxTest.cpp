#include "render/GraphicsScreen.h"
#include "render/layout/LayoutTable.h"
#include "tests/forms/ParsedForms.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/ListBox.h"

namespace {

using forms_test::ParsedForms;

// A one-of question whose second option has no text, on a screen of 1024 x 768.
struct Question : ParsedForms {
    Question()
    {
        IfrBuilder ifr;
        ifr.FormSet({.guid = forms_test::FormSetGuid, .title = u"Set"}, [&] {
            ifr.VarStore(1, forms_test::StoreGuid, "Config", 8);
            ifr.Form(1, u"Main", [&] {
                ifr.OneOf({.prompt = u"Boot Mode", .id = 7, .varStore = 1}, IfrNumericSize::Size1, [&] {
                    ifr.Option(u"Legacy", 0);
                    ifr.Option(u"", 1);
                    ifr.Option(u"UEFI", 2);
                });
                ifr.OneOf({.prompt = u"Silent", .id = 8, .varStore = 1, .offset = 1}, IfrNumericSize::Size1,
                          [&] { ifr.Option(u"", 0); });
            });
        });
        EXPECT_EQ(Parse(ifr), EFI_SUCCESS);
        EXPECT_EQ(OpenGraphicsScreen(), EFI_SUCCESS);
    }
    ~Question() { CloseGraphicsScreen(); }
};

TEST(ListBox, ListsTheOptionsThatHaveATextUnderTheQuestionsPrompt)
{
    Question forms;
    ListBoxBase list;
    ASSERT_EQ(list.Initialize(forms.Controls(1).at(0)), EFI_SUCCESS);
    EXPECT_EQ(list.title, u"Boot Mode");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.OptionOfRow(1), 2) << "the row after the empty option is the question's third";
    const PopupLayout& popup = LayoutTable1024.popup;
    EXPECT_EQ(list.width, 8 * 50 + 2 * popup.insetX) << "never narrower";
    EXPECT_EQ(list.x, (1024 - list.width) / 2);
    EXPECT_GE(list.y, popup.minimumTop + 8);

    std::optional<u16> chosen;
    list.SetCallback([&](ListBoxBase&, std::optional<u16> row) { chosen = row; });
    list.SelectOption(2);
    EXPECT_EQ(list.selected, 1);
    list.SelectOption(1);
    EXPECT_EQ(list.selected, 0) << "an option that is not listed selects the first row";
    auto action = ActionObject::Create();
    ASSERT_TRUE(action);
    (*action)->kind = ActionKind::Key;
    (*action)->key.scanCode = ScanCode::Down;
    EXPECT_EQ(list.HandleAction(**action), EFI_SUCCESS);
    (*action)->key = {.scanCode = ScanCode::Null, .character = u'\r'};
    EXPECT_EQ(list.HandleAction(**action), EFI_SUCCESS);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(list.Draw(), EFI_SUCCESS);
}

TEST(ListBox, AQuestionWithoutAnOptionToShowOpensNoList)
{
    Question forms;
    ListBoxBase list;
    EXPECT_EQ(list.Initialize(forms.Controls(1).at(1)), EFI_NOT_FOUND);
}

}  // namespace
