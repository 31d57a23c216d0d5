// Handlers of the boot-flow table that boot by themselves rather than open a page.
#pragma once

#include "uefi/Status.h"

// The hotkey boot flow: boots the option whose Key#### the POST hotkey poll saw. EFI_NOT_FOUND when it saw none.
EFI_STATUS BootStoredOption();

// Another driver takes over the boot: every launch from now on only calls its hook.
EFI_STATUS SetBootFlowSeven();
