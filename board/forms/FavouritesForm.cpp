// The favourites page: the questions that can be marked, and their slots.
#include "board/forms/FormParts.h"

namespace board_forms {

namespace {

struct FavouriteQuestion {
    const char16_t* prompt;
    void (*write)(SetupForms& setup);
};

constexpr std::array<FavouriteQuestion, BoardFavouriteSlotCount> FavouriteQuestions{{
    {u"Spread Spectrum", WriteSpreadSpectrum},
    {u"Extreme Memory Profile", WriteMemoryProfile},
    {u"Memory Gear Down", WriteMemoryGearDown},
    {u"Hyper-Threading", WriteHyperThreading},
    {u"Virtualization", WriteVirtualization},
    {u"Full Screen Logo", WriteFullScreenLogo},
    {u"Fast Boot", WriteFastBoot},
    {u"CPU EZ Overclock", [](SetupForms& setup) { static_cast<void>(WriteCpuEzOverclock(setup)); }},
}};

constinit std::array<FavoriteSlotRow, BoardFavouriteSlotCount> favouriteSlots{};

}  // namespace

void WriteFavourites(IfrBuilder& ifr, SetupForms& setup)
{
    ifr.Form(BoardForm::Favourites, u"My Favorites", [&] {
        ifr.Subtitle(u"My Favorites", u"The settings that you marked as favourites.");
        for (u16 slot = 0; slot < FavouriteQuestions.size(); ++slot) {
            const FavouriteQuestion& question = FavouriteQuestions[slot];
            question.write(setup);
            favouriteSlots[slot] = {ifr.Intern(IfrText(std::u16string_view(question.prompt))), slot};
        }
    });
}

}  // namespace board_forms

std::span<const FavoriteSlotRow> BoardFavouriteSlots()
{
    return board_forms::favouriteSlots;
}
