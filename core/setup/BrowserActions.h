// What a driver's callback may ask of the browser when it returns, and the small readers of the engine's password
// record that the password controls and the access check share.
#pragma once

#include "core/support/Pool.h"
#include "core/support/Strings.h"
#include "uefi/HiiConfigAccess.h"

// Carries out the request. Setup keeps running unless the request ends it.
EFI_STATUS HandleBrowserActionRequest(BrowserActionRequest request);
// Lets the question callbacks hand their drivers' requests here.
void InstallBrowserActions();

// Bit 0 when the first password is set, bit 1 when the second is.
u32 GetPasswordInstalledMask();
// The password record, from the current values when they hold a whole one, else from storage.
Result<Buffer> ReadPasswordVariable();

// The page that the form-level requests commit or reload; the setup loop sets it as the user moves.
void SetBrowserPage(u32 page);

// The stored form of a password: an empty text stays empty, anything else goes through the board's encoding.
String EncodePassword(StringView text);
