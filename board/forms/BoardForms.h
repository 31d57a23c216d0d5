// The reference board's setup forms: the settings of a believable mainboard on eight tabs, published in the HII
// database as a mainboard's platform driver publishes them, with a Config Access driver that keeps "Setup" in NVRAM.
// On the first boot the board stores its defaults: "Setup" itself, and the two default stores.
#pragma once

#include "SetupForms.h"
#include "SetupVariable.h"
#include "core/forms/builder/IfrBuilder.h"
#include "platform/FavoriteSlotTable.h"

// The board's forms are the ones that setup gives places of their own.
inline constexpr Guid BoardFormSetGuid = SetupFormSetGuid;
inline constexpr u16 BoardFormSetClass = SetupFormSetClass;
inline constexpr u16 BoardFormSetSubclass = SetupFormSetSubclass;
namespace BoardForm = SetupForm;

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
