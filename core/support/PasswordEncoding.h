// The form in which passwords are stored. It scrambles and does not hash; boards in the field hold passwords in it.
#pragma once

#include <span>

// In place: letters become upper case, then each character is mixed with a multiple of the build's multiplier.
void DefaultEncodePassword(std::span<char16_t> password);
