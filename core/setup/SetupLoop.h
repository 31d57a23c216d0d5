// The setup utility itself: it loads the forms and variables, opens the graphical screen, builds the application
// object with its pages, and runs the action loop until the user leaves. Setup then either returns to its caller (the
// POST-to-boot flow, which goes on to boot, or a driver's SendForm) or resets the machine cold.
#pragma once

#include "uefi/Status.h"
#include "uefi/Types.h"

// Signalled at every entry into setup or the boot menu.
inline constexpr Guid SetupEntryEvent = "71202EEE-5F53-40D9-AB3D-9E0C26D96657"_guid;

// The once-per-boot step before the first setup or boot-menu screen; later calls only signal SetupEntryEvent.
void EnterUserInterfaceOnce();

// Parses the forms, asks the drivers to open them and for their values, and builds the defaults and the cache.
EFI_STATUS LoadSetupState();

// Returns only when setup ends without a reset: EFI_SUCCESS, or the first failure to load or build what setup shows.
// It may be entered again from inside a driver's callback (a nested SendForm or POST flow); the outer run survives.
EFI_STATUS RunSetupLoop();

// Whether setup's loop is running now (the refusal of a nested SendForm asks this).
bool SetupLoopRunning();

struct SendFormRequest;
// Setup for a driver's SendForm: only the request's forms, and Esc returns once nothing is pending.
EFI_STATUS RunSetupLoopForSendForm(const SendFormRequest& request);
// Whether the setup that runs was opened by SendForm.
bool InSendForm();

// At a load of the image: whatever a run of setup of an earlier load left is dropped.
void ForgetSetupSession();
