// The small readers of the engine's password record, which the password controls, the header's language list and
// the access check share.
#pragma once

#include "core/support/Pool.h"
#include "core/support/Strings.h"

// Bit 0 when the first password is set, bit 1 when the second is.
u32 GetPasswordInstalledMask();
// The password record, from the current values when they hold a whole one, else from storage.
Result<Buffer> ReadPasswordVariable();

// The stored form of a password: an empty text stays empty, anything else goes through the board's encoding.
String EncodePassword(StringView text);
