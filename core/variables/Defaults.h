// The two default copies of the setup variables, built each time setup starts: the stored values, overlaid with every
// question's defaults from the setup data, then with the platform's default stores. The default boot, driver and
// legacy orders come from variables of their own.
#pragma once

#include "core/support/Nvram.h"
#include "core/variables/NvarStore.h"
#include "core/variables/VariableCache.h"

inline constexpr Guid DefaultsStoreGuid = "4599D26F-1A11-49B8-B91F-858745CFF824"_guid;

namespace Nv {

inline constexpr NvVariable StdDefaults{u"StdDefaults", DefaultsStoreGuid};
inline constexpr NvVariable MfgDefaults{u"MfgDefaults", DefaultsStoreGuid};
inline constexpr NvVariable DefaultBootOrder{u"DefaultBootOrder", "45CF35F6-0D6E-4D04-856A-0370A5B16F53"_guid};
inline constexpr NvVariable DefaultDriverOrder{u"DefaultDriverOrder", "DE788BED-B6E2-4290-BDC8-2ABB65D62178"_guid};
inline constexpr NvVariable DefaultLegacyDevOrder{u"DefaultLegacyDevOrder",
                                                  "3C4EAD08-45AE-4315-8D15-A60EAA8CAF69"_guid};

}  // namespace Nv

EFI_STATUS InitDefaultValues();
// Overlays one variable's default copy with the store's value of it. The encoded passwords never come from a store.
void ApplyNvarDefault(u32 index, const NvarStore& store, Buffer& value);
// Both copies, the default orders, and the language that a discard brings back.
EFI_STATUS LoadDefaultCopies();
// The default legacy order in the group order of the current one; EFI_NOT_FOUND unless every group has its default.
Result<Buffer> ArrangeDefaultLegacyDevOrder(Bytes defaultOrder);

// The language that was stored when setup began, or when it was last saved.
const Buffer& LanguageToRestore();
void RememberLanguage(Buffer language);
// What an earlier load of the driver remembered was that load's pool: dropped, not freed.
void ForgetLanguageToRestore();
