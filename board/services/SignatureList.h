// The platform's hash service, SHA-256 of the pieces it is given. A test can remove it.
#pragma once

#include "uefi/Status.h"

EFI_STATUS InstallSignatureList();
