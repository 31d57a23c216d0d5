#include "strings/Dialogs.h"
#include "tests/ui/dialogs/DialogFixture.h"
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

}  // namespace
