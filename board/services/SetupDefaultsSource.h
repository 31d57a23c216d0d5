// The platform's own defaults for its chipset settings, which follow loaded defaults into "Setup".
#pragma once

#include "platform/SetupDefaultsSource.h"

SetupDefaultsSourceProtocol& BoardSetupDefaults();
EFI_STATUS InstallSetupDefaultsSource();
