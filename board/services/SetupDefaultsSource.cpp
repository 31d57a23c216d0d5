#include "board/services/SetupDefaultsSource.h"

#include "core/support/Protocols.h"

SetupDefaultsSourceProtocol& BoardSetupDefaults()
{
    // The chipset's power-on values of the settings that the platform defaults.
    static constinit SetupDefaultsSourceProtocol defaults{
        .bytes = {0, 1, 1, 0, 2, 1, 0, 0, 3, 1, 1, 0, 2, 1, 1, 0, 0, 0, 0, 4}};
    return defaults;
}

EFI_STATUS InstallSetupDefaultsSource()
{
    return InstallProtocolOnce(BoardSetupDefaults());
}
