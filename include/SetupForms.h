// The board's setup form set, as setup knows it: the form set whose forms setup gives places of their own (on the
// root page, in the tab bar, as start pages), by the ids that a mainboard's forms take. Secure boot's setup
// variables are stored under the form set's GUID.
#pragma once

#include "uefi/Types.h"

inline constexpr Guid SetupFormSetGuid = "7B59104A-C00D-4158-87FF-F04D6396A915"_guid;
inline constexpr u16 SetupFormSetClass = 1;
inline constexpr u16 SetupFormSetSubclass = 0;
inline constexpr Guid SecureBootSetupGuid = SetupFormSetGuid;

// The tabs, in the order in which setup shows them, and the forms around them.
namespace SetupForm {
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
}  // namespace SetupForm
