// The reference board's setup forms: the settings of a believable mainboard on eight tabs, published in the HII
// database as a mainboard's platform driver publishes them, with a Config Access driver that keeps "Setup" in NVRAM.
// On the first boot the board stores its defaults: "Setup" itself, and the two default stores.
#pragma once

#include "SetupVariable.h"
#include "core/forms/builder/IfrBuilder.h"
#include "platform/FavoriteSlotTable.h"

inline constexpr Guid BoardFormSetGuid = "7B59104A-C00D-4158-87FF-F04D6396A915"_guid;
inline constexpr u16 BoardFormSetClass = 1;
inline constexpr u16 BoardFormSetSubclass = 0;

// The tabs, in the order in which setup shows them.
namespace BoardForm {
inline constexpr FormId Root = 10000;
inline constexpr FormId Main = 10675;
inline constexpr FormId Tuning = 10676;
inline constexpr FormId Advanced = 10263;
inline constexpr FormId Tools = 10266;
inline constexpr FormId Monitor = 10696;
inline constexpr FormId Security = 10699;
inline constexpr FormId Boot = 10697;
inline constexpr FormId Exit = 10703;
inline constexpr FormId Favourites = 10637;
}  // namespace BoardForm

// The values that "Load UEFI Defaults" and the manufacturing line give.
void FillStandardSetupDefaults(SetupVariable& setup);
void FillManufacturingSetupDefaults(SetupVariable& setup);

// The board's form set.
void WriteBoardForms(IfrBuilder& ifr);
// The slots of the questions that can be marked as favourites, by the prompts' ids in the board's string package:
// filled when the forms are written.
inline constexpr usize BoardFavouriteSlotCount = 8;
std::span<const FavoriteSlotRow> BoardFavouriteSlots();
// A text of the forms in one of setup's languages; empty for the English, and for a text that has no translation.
std::u16string_view TranslateBoardText(std::u16string_view text, std::string_view language);

// Publishes the forms with their Config Access driver, and stores the defaults when "Setup" is missing.
EFI_STATUS PublishBoardForms();
EFI_STATUS StoreSetupDefaultsOnFirstBoot();

// A default store with one variable: one record that names "Setup" and carries its value.
std::vector<u8> BuildDefaultStore(const SetupVariable& value);
