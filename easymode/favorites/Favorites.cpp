/*
 * Keeps one flag per slot of the board's table and uses the flags to mark questions and to hide
 * unmarked ones on the favourites page. The functions share one static state, which LoadFavorites
 * fills from the table and the stored slots, either at once or from a protocol notification. Until
 * then marking, filtering and saving change nothing. A question reaches its flag through its
 * string identifiers, which SlotOf looks up in the table. Toggling touches memory only;
 * SaveFavorites writes the marks out.
 */
#include "easymode/favorites/Favorites.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "core/forms/ExpressionData.h"
#include "core/forms/IfrQuestions.h"
#include "core/setup/FunctionKeys.h"
#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "core/variables/SetupLinks.h"
#include "platform/FavoriteSlotTable.h"
#include "strings/Favorites.h"
#include "ui/ApplicationObject.h"
#include "ui/PageAddOns.h"
#include "ui/dialogs/HelpBubble.h"

namespace {

struct FavoritesState {
    // Points at the protocol's own rows, not at a copy, so they have to stay in place while this
    // is set.
    const FavoriteSlotRow* rows = nullptr;
    u64 rowCount = 0;
    // One per slot of the table; empty until the table was read. On the pool, as the event is plain, so that what an
    // earlier load of the driver left can be forgotten.
    Buffer flags;
    // Tells a table without marks from no table at all: SaveFavorites deletes the variable in the
    // first case and leaves it alone in the second.
    bool haveFlags = false;
    Event arrival;
    void* registration = nullptr;
    u32 returnPage = 0;
};

FavoritesState& State()
{
    static constinit FavoritesState state;
    return state;
}

// Takes the first row whose string is the question's prompt or its title: with a row of string 12
// and slot 3, a question titled 12 gets slot 3. Identifier 0 means no string in HII, so such rows
// are passed over; they would otherwise match a question that lacks a prompt or title.
std::optional<u16> SlotOf(const SetupControlRecord& control)
{
    const FavoritesState& state = State();
    const auto op = QuestionOpcodeOf(control);
    if (!op || !state.rows)
        return std::nullopt;
    const StringId prompt = GetPromptStringId(*op);
    const StringId title = GetTitleStringId(*op);
    for (u64 row = 0; row < state.rowCount; ++row) {
        const FavoriteSlotRow entry = state.rows[row];
        if (entry.stringId != 0 && (entry.stringId == prompt || entry.stringId == title))
            return entry.slot;
    }
    return std::nullopt;
}

// The question that has the focus in the current page's control list.
const SetupControlRecord* FocusedQuestion()
{
    ApplicationObject* application = Application();
    PageObject* page = application ? application->CurrentPage() : nullptr;
    if (!page)
        return nullptr;
    const FrameObject* list = page->FrameOfType(FrameType::ControlList);
    // The list must also be the active frame; a control focused in a list that is not active does
    // not count.
    if (!list || page->Frame(page->activeFrame) != list)
        return nullptr;
    const ControlBase* control = list->FocusedControl();
    return control ? &control->record : nullptr;
}

// The slot of the focused question, when there are flags for it.
std::optional<u16> FocusedSlot()
{
    const FavoritesState& state = State();
    const SetupControlRecord* question = state.haveFlags ? FocusedQuestion() : nullptr;
    const auto slot = question ? SlotOf(*question) : std::nullopt;
    // LoadFavorites replaces the rows before it allocates the new flags, so after a failed
    // allocation a slot can lie past the old buffer. Callers index the flags without a check of
    // their own.
    if (!slot || *slot >= state.flags.size())
        return std::nullopt;
    return slot;
}

void ShowFavoriteToggleMessage(bool marked)
{
    const String text = LoadHiiString(marked ? Str::AddToFavorite : Str::RemoveFromFavorite);
    static_cast<void>(ShowHelpBubble(text));
}

}  // namespace

void InstallFavorites()
{
    SetControlStateFilter(ApplyFavoritesFilter);
    SetFavouriteKeyAction(ToggleFavorite);
    AddPageAddOn({.draw = DrawFavoriteButtons, .handleAction = HandleFavoriteButtons});
}

EFI_STATUS StartFavorites()
{
    if (FindProtocol<FavoriteSlotTableProtocol>()) {
        LoadFavorites();
        return EFI_SUCCESS;
    }
    // The board's driver that publishes the table may start later.
    FavoritesState& state = State();
    // An event already in place is registered with the firmware, so a second call adds no other.
    if (state.arrival)
        return EFI_SUCCESS;
    auto event = Event::CreatePlain(
        EventType::NotifySignal, Tpl::Callback, [](EfiEvent, void*) EFIAPI { LoadFavorites(); }, nullptr);
    // The event is kept only once its registration stands; after a failure arrival stays empty and
    // a later call can try again.
    if (event && Succeeded(BootServices().RegisterProtocolNotify(&FavoriteSlotTableProtocol::Id, event->Handle(),
                                                                 &state.registration)))
        state.arrival = *std::move(event);
    return EFI_SUCCESS;
}

void LoadFavorites()
{
    FavoritesState& state = State();
    const FavoriteSlotTableProtocol* table = FindProtocol<FavoriteSlotTableProtocol>();
    if (!table)
        return;
    state.rows = table->rows;
    state.rowCount = table->rows ? table->rowCount : 0;
    // Slots index the flags directly, so the highest one sets the size: slots 2, 7 and 4 need 8
    // flags.
    u16 largest = 0;
    for (u64 row = 0; row < state.rowCount; ++row)
        largest = std::max(largest, state.rows[row].slot);
    // A table that arrives again replaces the marks with the stored ones.
    auto flags = Buffer::Allocate(usize{largest} + 1);
    if (!flags)
        return;
    state.flags = *std::move(flags);
    state.haveFlags = true;

    const auto stored = ReadVariableAlloc(Nv::SetupFavorite);
    if (!stored || stored->size() < sizeof(u16))
        return;
    // The variable is a list of little-endian 16-bit slots: the bytes 02 00 05 00 mark slots 2 and
    // 5. An odd last byte is ignored, and so is a slot beyond the table's largest.
    for (usize at = 0; at + sizeof(u16) <= stored->size(); at += sizeof(u16)) {
        const u16 slot = static_cast<u16>((*stored)[at] | ((*stored)[at + 1] << 8));
        if (slot < state.flags.size())
            state.flags[slot] = 1;
    }
}

EFI_STATUS SaveFavorites()
{
    const FavoritesState& state = State();
    if (!state.haveFlags)
        return EFI_NOT_STARTED;
    std::vector<u16> marked;
    // The cast loses nothing: the largest slot is a u16, so the index never passes 65535.
    for (usize slot = 0; slot < state.flags.size(); ++slot)
        if (state.flags[slot])
            marked.push_back(static_cast<u16>(slot));
    if (marked.empty())
        return DeleteVariable(Nv::SetupFavorite);
    return WriteVariableBytes(Nv::SetupFavorite, ElementBytes(marked));
}

// Can only hide, never reveal: a marked question keeps the state it came with, so one that its own
// condition suppressed stays suppressed. A control without a slot also passes through unchanged.
ConditionState ApplyFavoritesFilter(ConditionState state, const SetupControlRecord& control)
{
    const FavoritesState& favorites = State();
    if (!favorites.haveFlags || control.pageId != FavoritesPageIndex || control.package == OwnPackage() ||
        control.package == OwnStrings())
        return state;
    const auto slot = SlotOf(control);
    if (!slot)
        return state;
    const bool marked = *slot < favorites.flags.size() && favorites.flags[*slot];
    return marked ? state : ConditionState::Suppressed;
}

FavoriteState GetFavoriteState()
{
    const auto slot = FocusedSlot();
    if (!slot)
        return FavoriteState::None;
    return State().flags[*slot] ? FavoriteState::Marked : FavoriteState::NotMarked;
}

void ToggleFavorite()
{
    const auto slot = FocusedSlot();
    if (!slot)
        return;
    u8& flag = State().flags[*slot];
    flag = flag ? 0 : 1;
    ShowFavoriteToggleMessage(flag != 0);
}

// From page 7 the first call stores 7 and opens the favourites page; the second goes back to 7.
// With no page stored it goes to the fallback page instead.
void ToggleFavoritesPage()
{
    ApplicationObject* application = Application();
    if (!application)
        return;
    FavoritesState& state = State();
    const u32 current = application->currentPage;
    if (current != FavoritesPageIndex) {
        state.returnPage = current;
        application->currentPage = FavoritesPageIndex;
    } else {
        application->currentPage = state.returnPage == 0 ? FavoritesFallbackPageIndex : state.returnPage;
        state.returnPage = application->currentPage;
    }
    application->rebuildPage = true;
}

void ForgetFavorites()
{
    // Constructing over the old object runs no destructor, so the stale buffer and event are not
    // handed back to firmware that never gave them out. An assignment, as in ReleaseFavorites,
    // would let them be released.
    std::construct_at(&State());
    ForgetFavoriteButtons();
}

void ReleaseFavorites()
{
    State() = FavoritesState{};
}
