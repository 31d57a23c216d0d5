// The boot password: asked for before setup and, when the board's settings say so, before every boot, with a
// registered USB key standing in for it. The outcome is this POST's access level, which setup restricts itself by.
#pragma once

#include "core/support/AccessLevel.h"
#include "core/support/Strings.h"

namespace Events {

inline constexpr Guid PasswordPrompt = "073E7E01-2611-4E85-B896-A3B6767CBA00"_guid;
inline constexpr Guid PasswordFailed = "D69240C0-DD40-4F2D-9863-4848DA6E615F"_guid;
inline constexpr Guid AdminLogin = "541D5A75-95EE-43C7-9E5D-2394DC486249"_guid;
inline constexpr Guid UserLogin = "AB1404CA-4801-4208-98BF-30D521DAD4D3"_guid;
inline constexpr Guid PasswordPromptDone = "B9B038B0-E2B6-4AAB-9435-4165ECFED032"_guid;

}  // namespace Events

// Which passwords an empty entry may stand for when that password is not installed.
enum class EmptyAllowed : u32 { None = 0, User = 1, Administrator = 2 };

// Asks when the policy or the caller wants it. A prompt that fails stops the machine: only keys are read, for ever.
void CheckBootPassword(bool force);

// The prompt, with at most `attemptsLeft` tries, each of which it counts off. The level that it grants is set;
// Undecided when none was.
AccessLevel PromptPassword(EmptyAllowed emptyAllowed, usize& attemptsLeft);

// The level that a typed password gives against the stored record: what it matches, of what is installed.
AccessLevel MatchTypedPassword(StringView typed, EmptyAllowed emptyAllowed);

// Before the first setup or boot-menu screen: a user without the administrator's rights cannot load the defaults,
// and a machine without an administrator password gives everyone its rights.
void RestrictSetupForUser();
