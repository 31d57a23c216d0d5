#include "strings/Dialogs.h"
#include "tests/ui/dialogs/DialogFixture.h"
#include "ui/ActionObject.h"
#include "ui/controls/Password.h"
#include "ui/dialogs/StringPopup.h"

namespace {

namespace k = hosted::keys;

class StringPopup : public DialogFixture {
protected:
    // Opens the prompt with `text`, types, and ends with `last`.
    EFI_STATUS Ask(String& text, std::u16string_view typed, hosted::Key last, bool masked = false)
    {
        EFI_STATUS status = EFI_NOT_STARTED;
        Open([&] { status = RunPopupString(Str::Apply, 16, masked, text); });
        EXPECT_FALSE(Finished());
        machine_.Type(typed);
        Press({last});
        EXPECT_TRUE(Finished());
        return status;
    }
};

TEST_F(StringPopup, AConfirmedEntryReplacesTheTextAndACancelledOneKeepsIt)
{
    // The text shows selected, so that typing replaces it, until a caret key starts editing it.
    String text = u"Disk";
    EXPECT_EQ(Ask(text, u"SSD", k::Enter), EFI_SUCCESS);
    EXPECT_EQ(text, u"SSD");
    EFI_STATUS status = EFI_NOT_STARTED;
    Open([&] { status = RunPopupString(Str::Apply, 16, false, text); });
    Press({k::Right});
    machine_.Type(u" 2");
    Press({k::Enter});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(text, u"SSD 2");

    EXPECT_EQ(Ask(text, u"xyz", k::Escape), EFI_UNSUPPORTED);
    EXPECT_EQ(text, u"SSD 2");

    String secret;
    EXPECT_EQ(Ask(secret, u"hunter2", k::Enter, true), EFI_SUCCESS);
    EXPECT_EQ(secret, u"hunter2");

    String emptied = u"a";
    Open([&] { status = RunPopupString(Str::Apply, 16, false, emptied); });
    Press({k::Backspace, k::Enter});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(status, EFI_SUCCESS);
    EXPECT_TRUE(emptied.empty()) << "an empty entry is an empty text";
}

TEST_F(StringPopup, ThePointerConfirmsAndCancelsAsItsKeysWould)
{
    struct Case {
        PointerEvent event;
        bool confirmed;
        std::u16string_view entry;
    };
    for (const Case test :
         {Case{PointerEvent::DoubleClick, true, u"Disk"}, Case{PointerEvent::RightClick, false, u""}}) {
        PasswordEntryDialog dialog;
        ASSERT_EQ(dialog.Open(u"Name", 16, false, u"Disk"), EFI_SUCCESS);
        auto action = *ActionObject::Create();
        const Rect field = dialog.FieldRect();
        action->kind = ActionKind::Pointer;
        action->pointer = {.x = u32(field.x + 4), .y = u32(field.y + field.height / 2), .event = test.event};
        EXPECT_EQ(dialog.HandleAction(*action), EFI_SUCCESS);
        String entry;
        bool confirmed = !test.confirmed;
        Open([&] { confirmed = dialog.Run(entry); });
        EXPECT_TRUE(Finished()) << "the pointer ended the dialog";
        if (!Finished())
            Press({k::Escape});
        EXPECT_EQ(confirmed, test.confirmed);
        EXPECT_EQ(entry, test.entry);
    }
}

}  // namespace
