// The favourites of the advanced-mode setup: questions that the user marks with F5 (or the toggle beside the
// "My Favorite" button) gather on the favourites page, which hides every other question of the board's forms. Which
// questions can be marked is the board's choice: its slot table gives them a slot, and a mark is one flag per slot.
// The marks are loaded from "SetupFavorite" when the user interface first opens, and stored there after every save;
// a discard leaves them as they are.
#pragma once

#include "core/forms/Condition.h"
#include "core/support/Nvram.h"

class ActionObject;

// The setup page of the favourites, and the one that their button returns to when the user came from none.
inline constexpr u32 FavoritesPageIndex = 3;
inline constexpr u32 FavoritesFallbackPageIndex = 5;

namespace Nv {

inline constexpr NvVariable SetupFavorite{u"SetupFavorite", "8F132913-6907-4192-A227-6CBCD7A50E6C"_guid};

}  // namespace Nv

// At the driver's start: the filter of the controls' states, the F5 row and the buttons of the pages.
void InstallFavorites();

// Hook 0x03: loads the marks now, or when the board's slot table arrives.
EFI_STATUS StartFavorites();
// Reads the slot table and the stored marks.
void LoadFavorites();
// Hook 0x0D: the marked slots, ascending; no mark deletes the variable. Without a slot table nothing is written, so
// that a boot on which the table is missing does not lose the stored marks.
EFI_STATUS SaveFavorites();

// The last step of a control's condition: on the favourites page a question of another driver's forms whose slot is
// not marked is suppressed.
ConditionState ApplyFavoritesFilter(ConditionState state, const SetupControlRecord& control);

enum class FavoriteState : u8 {
    None = 0,  // No table, no focused question in the control list, or a question without a slot.
    Marked = 1,
    NotMarked = 2,
};
FavoriteState GetFavoriteState();
// F5 and the toggle: flips the focused question's mark and says so in the help bubble.
void ToggleFavorite();
// The "My Favorite" button: to the favourites page, and back to where the user came from.
void ToggleFavoritesPage();

// The two buttons beside the control frame of every advanced-mode page, built at the first draw.
EFI_STATUS DrawFavoriteButtons();
EFI_STATUS HandleFavoriteButtons(ActionObject& action);
// The screen closes: the buttons and their layer go.
void ReleaseFavoriteButtons();
// A boot that ended with its screen open left them; they belonged to that boot's pool.
void ForgetFavoriteButtons();

// What an earlier load of the driver left belonged to that load's firmware: dropped, not freed.
void ForgetFavorites();
// Tests end each machine without marks or table.
void ReleaseFavorites();
