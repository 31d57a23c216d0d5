// What the person at the keyboard may do, as the password check has decided it.
#pragma once

#include "core/support/Nvram.h"

enum class AccessLevel : u32 { Undecided = 0, User = 1, Administrator = 2 };

namespace Nv {
// One byte for the forms' conditions: 1 at the user level, 0 for the administrator.
inline constexpr NvVariable SystemAccess{u"SystemAccess", "E770BB69-BCB4-4D04-9E97-23FF9456FEAC"_guid,
                                         VariableAttributes::BootServiceAccess};
}  // namespace Nv

AccessLevel CurrentAccessLevel();

// A level that is decided is also published as "SystemAccess".
void SetAccessLevel(AccessLevel level);
