#include <gtest/gtest.h>

#include "core/support/Format.h"
#include "core/support/PostState.h"
#include "post/BootMenuState.h"
#include "post/PostScreen.h"
#include "post/TextBootMenu.h"
#include "post/TextShadowScreen.h"
#include "tests/firmware/Machine.h"

namespace {

namespace keys = hosted::keys;

// The boot menu's entries as the boot-menu flow leaves them; a null name is a hidden option.
class TextBootMenu : public testing::Test {
protected:
    TextBootMenu()
    {
        machine.Attach();
        BootMenu() = {};
        // The boot menu's text screen, 40 rows of 128 columns, on a display of 1024 x 768.
        LocateGopWithDevicePath();
        SetGopModeByResolution(1024, 768);
        SetTextSize(40, 128);
    }
    ~TextBootMenu() override
    {
        BootMenu() = {};
        ShadowScreen().drawn.reset();
        ShadowScreen().onScreen.reset();
    }

    void Entries(usize count)
    {
        for (usize i = 0; i < count; ++i)
            BootMenu().names.push_back(FormatString(u"Entry %d", i));
    }

    // The menu runs on the boot's stack, and waits there for the keys that the test presses.
    void Open()
    {
        machine.Run([this] {
            ShowTextBootMenu();
            closed = true;
        });
    }

    std::u16string Row(usize row) { return machine.Text().Row(row); }
    bool Highlighted(std::u16string_view name)
    {
        for (usize row = 10; row < 18; ++row) {
            const usize column = Row(row).find(name);
            if (column != std::u16string::npos)
                return machine.Text().AttributeAt(column, row) == 0x0F;
        }
        return false;
    }

    Machine machine;
    bool closed = false;
};

TEST_F(TextBootMenu, ShowsEightEntriesAndScrollsOneAtATimeWithItsMarks)
{
    Entries(12);
    Open();
    EXPECT_TRUE(machine.Text().Shows(u"BBS MENU"));
    EXPECT_NE(Row(10).find(u"Entry 0"), std::u16string::npos);
    EXPECT_NE(Row(17).find(u"Entry 7"), std::u16string::npos);
    EXPECT_FALSE(machine.Text().Shows(u"Entry 8"));
    EXPECT_TRUE(Highlighted(u"Entry 0"));
    EXPECT_NE(Row(17).find(u"\u25BC"), std::u16string::npos) << "more below";
    EXPECT_EQ(Row(10).find(u"\u25B2"), std::u16string::npos) << "nothing above";

    for (int i = 0; i < 8; ++i)
        machine.Press(keys::Down);
    EXPECT_NE(Row(10).find(u"Entry 1"), std::u16string::npos) << "one entry scrolled away";
    EXPECT_NE(Row(17).find(u"Entry 8"), std::u16string::npos);
    EXPECT_TRUE(Highlighted(u"Entry 8"));
    EXPECT_NE(Row(10).find(u"\u25B2"), std::u16string::npos);

    for (int i = 0; i < 5; ++i)
        machine.Press(keys::Down);
    EXPECT_NE(Row(17).find(u"Entry 11"), std::u16string::npos) << "the last entry stops the highlight";
    EXPECT_EQ(Row(17).find(u"\u25BC"), std::u16string::npos) << "nothing below the last";
    machine.Press(keys::Enter);
    EXPECT_TRUE(closed);
    EXPECT_EQ(BootMenu().selection, 11);
}

TEST_F(TextBootMenu, HiddenEntriesHaveNoRowButTheRowsKeepTheirIndexes)
{
    BootMenu().names = {std::nullopt, String(u"First shown"), String(u"An entry whose name runs on for forty chars")};
    Open();
    EXPECT_NE(Row(10).find(u"First shown"), std::u16string::npos);
    EXPECT_NE(Row(11).find(u"An entry whose name runs ..."), std::u16string::npos);
    EXPECT_EQ(*BootMenu().names[2], u"An entry whose name runs on for forty chars") << "the copy is cut, not the name";
    machine.Press(keys::Down);
    machine.Press(keys::Enter);
    EXPECT_EQ(BootMenu().selection, 2);
}

TEST_F(TextBootMenu, KeysTypedBeforeDoNotCountAndEscapeChoosesTheFirstEntry)
{
    Entries(3);
    machine.Press(keys::Down);  // Waiting when the menu opens.
    Open();
    machine.Press(keys::Enter);
    EXPECT_EQ(BootMenu().selection, 0);

    closed = false;
    Open();
    machine.Press(keys::Down);
    machine.Press(keys::Escape);
    EXPECT_TRUE(closed);
    EXPECT_EQ(BootMenu().selection, 0);
}

TEST_F(TextBootMenu, TheChoiceIsNotBootedWhenSetupWasAskedFor)
{
    Entries(1);
    BootMenu().selection = 0;
    Post().setupRequested = true;
    machine.Run([] { BootTextMenuChoice(); });
    EXPECT_FALSE(machine.HandedOverTo());
    Post().setupRequested = false;
}

}  // namespace
