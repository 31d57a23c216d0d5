#include "core/support/AccessLevel.h"

namespace {

constinit AccessLevel accessLevel = AccessLevel::Undecided;

}  // namespace

AccessLevel CurrentAccessLevel()
{
    return accessLevel;
}

void SetAccessLevel(AccessLevel level)
{
    accessLevel = level;
    if (level == AccessLevel::Undecided)
        return;
    const u8 userLevel = level == AccessLevel::User ? 1 : 0;
    WriteVariable(Nv::SystemAccess, userLevel);
}
