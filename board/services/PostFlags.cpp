#include "board/services/PostFlags.h"

#include "core/support/Protocols.h"

PlatformPostFlagsProtocol& BoardPostFlags()
{
    static constinit PlatformPostFlagsProtocol flags{};
    return flags;
}

EFI_STATUS InstallPostFlags()
{
    return InstallProtocolOnce(BoardPostFlags());
}
