// What a driver's callback may ask of the browser when it returns.
#pragma once

#include "core/support/Pool.h"
#include "core/support/Strings.h"
#include "core/variables/PasswordRecord.h"
#include "uefi/HiiConfigAccess.h"

// Carries out the request. Setup keeps running unless the request ends it.
EFI_STATUS HandleBrowserActionRequest(BrowserActionRequest request);
// Lets the question callbacks hand their drivers' requests here.
void InstallBrowserActions();

// The page that the form-level requests commit or reload; the setup loop sets it as the user moves.
void SetBrowserPage(u32 page);
