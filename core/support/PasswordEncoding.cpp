#include "core/support/PasswordEncoding.h"

#include "BuildSettings.h"
#include "core/support/Strings.h"

void DefaultEncodePassword(std::span<char16_t> password)
{
    for (char16_t& c : password)
        c = ToUpper(c);
    // The position counts from one, so that the first character is mixed too.
    for (usize k = 1; k <= password.size(); ++k)
        password[k - 1] ^= static_cast<char16_t>(k * BuildSettings::PasswordMultiplier);
}
