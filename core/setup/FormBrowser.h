// The engine is the platform's form browser. BrowserCallback lets a driver that the engine is calling read or change
// the browser's working copy of one of its variables; the engine's own tools use the same way in through
// ReadBrowserVariable and WriteBrowserVariable, so that they see what the user has changed but not saved.
#pragma once

#include "core/support/Pool.h"
#include "core/support/Strings.h"
#include "uefi/FormBrowser2.h"

// The instance that the driver installs; another driver's browser is removed first.
const EfiFormBrowser2Protocol& FormBrowser2();

EFI_STATUS EFIAPI BrowserCallback(const EfiFormBrowser2Protocol* self, usize* resultsDataSize, char16_t* resultsData,
                                  bool retrieveData, const Guid* variableGuid, const char16_t* variableName);

// The working copy of a variable, as the browser holds it while a driver is being called.
Result<Buffer> ReadBrowserVariable(const Guid& guid, StringView name);
// Changes the working copy; storage is written when setup saves.
EFI_STATUS WriteBrowserVariable(Bytes value, const Guid& guid, StringView name);
