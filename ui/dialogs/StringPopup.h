// The modal prompt for a line of text with a title, for the boot manager's option names, the boot password and the
// names of user default profiles: the password entry window, masked or plain, so that its editing and keys are
// exactly those of a string question.
#pragma once

#include "core/support/Strings.h"
#include "uefi/Status.h"

// `text` is the starting value and, on EFI_SUCCESS, what the user confirmed (an empty text too); every other copy
// of what was typed is wiped. A cancelled entry is EFI_UNSUPPORTED and leaves `text` alone; a window that could not
// be shown gives its error.
EFI_STATUS RunPopupString(StringId titleId, u16 maxLength, bool masked, String& text);
