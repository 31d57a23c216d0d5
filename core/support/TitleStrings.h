// The title and version lines of our string package carry the build's numbers, which are put in when they are shown.
#pragma once

#include "uefi/Types.h"

// The numbers of this build, as the title lines' "%x.%02x.%04x" and "%04x" and the POST sign-on print them: its
// version, and its year read as hexadecimal digits.
inline constexpr u32 MajorVersion = 2;
inline constexpr u32 MinorVersion = 0x17;
inline constexpr u32 BuildNumber = 0x1249;
inline constexpr u32 BuildYear = 0x2018;

// Rewrites both lines in every setup language. Once they hold the numbers, running again changes nothing.
void UpdateTitleStrings();
