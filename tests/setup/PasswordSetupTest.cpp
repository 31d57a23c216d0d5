#include "core/support/AccessLevel.h"
#include "post/BootPassword.h"
#include "tests/firmware/Machine.h"

namespace {

using namespace hosted;
using namespace hosted::keys;

AccessLevel LevelFor(Machine& machine, std::u16string_view typed)
{
    AccessLevel level = AccessLevel::Undecided;
    machine.Run([&] { level = MatchTypedPassword(String(typed), EmptyAllowed::None); });
    return level;
}

// Enter on the password's row, then each text typed into the window that asks, ended with Enter.
void Change(Machine& machine, std::u16string_view prompt, std::initializer_list<std::u16string_view> typed)
{
    machine.Select(prompt);
    for (const std::u16string_view text : typed) {
        machine.Type(text);
        machine.Press(Enter);
    }
}

TEST(PasswordsSetInSetup, AreAcceptedByTheBootPromptAndAskedForBeforeTheyChange)
{
    Machine machine;
    machine.EnterAdvancedSetup();
    Change(machine, u"Supervisor Password", {u"admin7", u"admin7"});
    Change(machine, u"User Password", {u"user7", u"user7"});
    machine.Press({F10, Enter});
    ASSERT_TRUE(machine.WasReset());

    machine.Boot();
    EXPECT_EQ(LevelFor(machine, u"admin7"), AccessLevel::Administrator);
    EXPECT_EQ(LevelFor(machine, u"USER7"), AccessLevel::User);
    EXPECT_EQ(LevelFor(machine, u"guess"), AccessLevel::Undecided);

    // Changing one asks for it first: the current password is taken, and an empty new one clears it.
    machine.EnterAdvancedSetup();
    Change(machine, u"User Password", {u"user7", u"", u""});
    machine.Press({F10, Enter});
    ASSERT_TRUE(machine.WasReset());
    machine.Boot();
    EXPECT_EQ(LevelFor(machine, u"user7"), AccessLevel::Undecided);
    EXPECT_EQ(LevelFor(machine, u"admin7"), AccessLevel::Administrator);
}

}  // namespace
