/*
 * Runs the favorites through a whole setup session: a question is focused, F5 marks or unmarks it,
 * the favorites page shows or hides it, and F10 writes the marks to the SetupFavorite variable.
 * The helpers find controls by their English prompt and move the focus with real key presses. The
 * last test skips the screens and calls the start, save and release functions directly, with a
 * slot table that arrives late. Favorites state outlives a Machine, so the tests drop it when they
 * finish.
 */
#include <gtest/gtest.h>
#include <vector>

#include "core/forms/ExpressionData.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "easymode/favorites/Favorites.h"
#include "platform/FavoriteSlotTable.h"
#include "render/Pixels.h"
#include "tests/firmware/Machine.h"
#include "ui/ApplicationObject.h"

namespace {

using hosted::Machine;
namespace keys = hosted::keys;

constexpr Guid FavoriteGuid = "8F132913-6907-4192-A227-6CBCD7A50E6C"_guid;

// Lays out 16-bit values low byte first, as the variable stores them: {4, 2} becomes 04 00 02 00.
std::vector<u8> Bytes16(std::initializer_list<u16> values)
{
    std::vector<u8> bytes;
    for (const u16 value : values)
        bytes.insert(bytes.end(), {static_cast<u8>(value), static_cast<u8>(value >> 8)});
    return bytes;
}

// The control of that prompt on a page of the open setup screen.
const ControlBase* ControlOn(u32 page, std::u16string_view prompt)
{
    const PageObject* object = Application() ? Application()->Page(page) : nullptr;
    const FrameObject* list = object ? object->FrameOfType(FrameType::ControlList) : nullptr;
    // A missing page or list leaves the pointer null, so the loop is skipped and the result is
    // null, the same as for a prompt that is not found.
    for (u32 index = 0; list && index < list->Count(); ++index)
        if (LoadHiiString(list->Control(index)->record.package, StringId(list->Control(index)->record.prompt)) ==
            prompt)
            return list->Control(index);
    return nullptr;
}

// False means either that the favorites page has no such control or that its condition suppresses
// it; a caller that needs to tell these apart must check ControlOn itself.
bool ShownOnFavoritesPage(Machine& machine, std::u16string_view prompt)
{
    bool shown = false;
    machine.Run([&] {
        const ControlBase* control = ControlOn(FavoritesPageIndex, prompt);
        shown = control && EvaluateControlCondition(control->record) != ConditionState::Suppressed;
    });
    return shown;
}

// The focus to the question on the first page where it is shown, as the user's arrow keys move it.
void FocusQuestion(Machine& machine, u32 page, std::u16string_view prompt, hosted::Key key = keys::Down)
{
    // The page is switched by setting the fields directly; the running loop then needs the 200 ms
    // below to rebuild it before the focus can be read.
    machine.Run([&] {
        Application()->currentPage = page;
        Application()->rebuildPage = true;
    });
    machine.Advance(std::chrono::milliseconds(200));
    // Twenty presses bound the search, so a question that cannot take the focus ends in a recorded
    // failure, not an endless loop. That failure does not stop the calling test.
    for (int step = 0; step < 20; ++step) {
        const FrameObject* list = Application()->CurrentPage()->FrameOfType(FrameType::ControlList);
        if (list->FocusedControl() == ControlOn(page, prompt))
            return;
        machine.Press(key);
    }
    ADD_FAILURE() << "the focus does not reach the question";
}

TEST(Favorites, F5MarksAQuestionThatItsPageShowsAndKeepsAfterSavingAndAReset)
{
    Machine machine;
    machine.EnterAdvancedSetup();
    ASSERT_TRUE(ControlOn(2, u"Spread Spectrum"));
    EXPECT_FALSE(ShownOnFavoritesPage(machine, u"Spread Spectrum"));
    EXPECT_TRUE(ShownOnFavoritesPage(machine, u"My Favorites"));  // The page's own subtitle is never hidden.

    FocusQuestion(machine, 2, u"Spread Spectrum");
    machine.Press(keys::F5);
    EXPECT_EQ(GetFavoriteState(), FavoriteState::Marked);
    EXPECT_TRUE(ShownOnFavoritesPage(machine, u"Spread Spectrum"));
    EXPECT_FALSE(ShownOnFavoritesPage(machine, u"Fast Boot"));
    // F5 changes the marks in memory only; nothing reaches the variable before the save.
    EXPECT_FALSE(machine.Nvram().Read(u"SetupFavorite", FavoriteGuid));

    // "My Favorite" opens the page, and again goes back to where the user came from.
    machine.Run([] { ToggleFavoritesPage(); });
    EXPECT_EQ(Application()->currentPage, FavoritesPageIndex);
    machine.Run([] { ToggleFavoritesPage(); });
    EXPECT_EQ(Application()->currentPage, 2u);

    machine.Press({keys::F10, keys::Enter});
    ASSERT_TRUE(machine.WasReset());
    // The variable lists the slots of the marked questions, one 16-bit value each. This question
    // has slot 0, so a single mark is stored as two zero bytes, which differs from having no
    // variable.
    EXPECT_EQ(machine.Nvram().Read(u"SetupFavorite", FavoriteGuid), Bytes16({0}));

    // The second entry on the same machine finds the mark through the stored variable.
    machine.EnterAdvancedSetup();
    EXPECT_TRUE(ShownOnFavoritesPage(machine, u"Spread Spectrum"));
    // F5 again takes the mark off; the save then deletes the variable.
    FocusQuestion(machine, 2, u"Spread Spectrum");
    machine.Press(keys::F5);
    EXPECT_EQ(GetFavoriteState(), FavoriteState::NotMarked);
    machine.Press({keys::F10, keys::Enter});
    EXPECT_FALSE(machine.Nvram().Read(u"SetupFavorite", FavoriteGuid));
    ForgetFavorites();  // They went with the boot's pool.
}

TEST(Favorites, F5OnAQuestionWithoutASlotChangesNothing)
{
    Machine machine;
    machine.EnterAdvancedSetup();
    FocusQuestion(machine, 2, u"Base Clock (x100 kHz)");
    machine.Press(keys::F5);
    EXPECT_EQ(GetFavoriteState(), FavoriteState::None);
    machine.Press({keys::F10, keys::Enter});
    // With no marks to store, the save leaves no variable behind.
    EXPECT_FALSE(machine.Nvram().Read(u"SetupFavorite", FavoriteGuid));
    ForgetFavorites();
}

TEST(Favorites, TheButtonsLookAlikeAtEveryDrawAndTheToggleGoesWithTheLastQuestionThatCanBeMarked)
{
    struct Case {
        u32 width;
        u32 height;
        Rect buttons;  // Both buttons, over the background under them.
    };
    constexpr Case Cases[] = {{1024, 768, {696, 114, 175, 32}}, {1920, 1080, {1325, 142, 310, 44}}};
    for (const Case& row : Cases) {
        SCOPED_TRACE(row.width);
        Machine machine({.monitorWidth = row.width, .monitorHeight = row.height});
        machine.EnterAdvancedSetup();
        // Packs the button area row by row into one number per pixel, so that two moments can be
        // compared as whole vectors.
        const auto shown = [&] {
            std::vector<u32> pixels;
            for (i32 y = row.buttons.y; y < row.buttons.Bottom(); ++y)
                for (i32 x = row.buttons.x; x < row.buttons.Right(); ++x) {
                    const auto pixel = machine.Screen().Pixel(u32(x), u32(y));
                    pixels.push_back(u32(pixel.red) << 16 | u32(pixel.green) << 8 | pixel.blue);
                }
            return pixels;
        };
        // This question cannot be marked, so the toggle is absent and these pixels are the
        // baseline for the later comparisons.
        FocusQuestion(machine, 2, u"Base Clock (x100 kHz)");
        ASSERT_EQ(GetFavoriteState(), FavoriteState::None);
        const auto withoutToggle = shown();
        // Partly transparent, the buttons must not be composed over their own earlier pixels.
        machine.Press({keys::Right, keys::Left});
        FocusQuestion(machine, 2, u"Base Clock (x100 kHz)");
        EXPECT_EQ(shown(), withoutToggle);

        FocusQuestion(machine, 2, u"Spread Spectrum");
        ASSERT_NE(GetFavoriteState(), FavoriteState::None);
        EXPECT_NE(shown(), withoutToggle) << "the toggle shows";
        // FocusQuestion presses one key only, so the way back from Spread Spectrum has to be given
        // as Up.
        FocusQuestion(machine, 2, u"Base Clock (x100 kHz)", keys::Up);
        EXPECT_EQ(shown(), withoutToggle) << "the toggle has gone again";
        ForgetFavorites();
    }
}

TEST(Favorites, StoredMarksBeyondTheTableAreIgnoredAndNoTableWritesNothing)
{
    Machine machine;
    machine.Attach();
    // Slot 9 lies beyond the table installed below, and 4 before 2 is deliberately out of order.
    machine.Nvram().Write(u"SetupFavorite", FavoriteGuid, VariableAttributes::StoredForAll, Bytes16({4, 2, 9}));

    // Without the table nothing is known of the marks, and the stored ones stay.
    ASSERT_EQ(StartFavorites(), EFI_SUCCESS);
    EXPECT_EQ(SaveFavorites(), EFI_NOT_STARTED);
    EXPECT_EQ(machine.Nvram().Read(u"SetupFavorite", FavoriteGuid), Bytes16({4, 2, 9}));

    // The table arrives later: its largest slot is 5.
    static const FavoriteSlotRow rows[] = {{10, 2}, {11, 4}, {12, 5}, {0, 7}};
    static const FavoriteSlotTableProtocol table{.rows = rows, .rowCount = 3};
    ASSERT_TRUE(InstallProtocol(table));
    machine.Settle();
    EXPECT_EQ(SaveFavorites(), EFI_SUCCESS);
    // From the stored 4, 2, 9 the save drops 9, which is above 5, and writes the rest in ascending
    // order.
    EXPECT_EQ(machine.Nvram().Read(u"SetupFavorite", FavoriteGuid), Bytes16({2, 4}));
    ReleaseFavorites();
}

}  // namespace
