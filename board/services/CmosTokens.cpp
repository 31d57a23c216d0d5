/*
 * Serves byte-sized tokens out of one shared state, which the protocol's read and write operations
 * and the board's own code all reach through BoardCmosTokens. A failure set there stops both
 * operations until it is cleared.
 */
#include "board/services/CmosTokens.h"

#include "core/support/Protocols.h"
#include "platform/CmosAccess.h"

namespace {

EFI_STATUS EFIAPI Reserved(CmosAccessProtocol*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI ReadToken(CmosAccessProtocol*, u16 token, u8* value)
{
    CmosTokenState& state = BoardCmosTokens();
    if (!value)
        return EFI_INVALID_PARAMETER;
    // This comes before the store, so on failure the caller's byte keeps its old value and the
    // tokens stay as they were.
    if (Failed(state.failure))
        return state.failure;
    *value = state.tokens.Get(token, 0);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI WriteToken(CmosAccessProtocol*, u16 token, u8 value)
{
    CmosTokenState& state = BoardCmosTokens();
    if (Failed(state.failure))
        return state.failure;
    state.tokens.Set(token, value);
    return EFI_SUCCESS;
}

constinit CmosAccessProtocol service{Reserved, ReadToken, WriteToken};

}  // namespace

CmosTokenState& BoardCmosTokens()
{
    static CmosTokenState state;
    return state;
}

EFI_STATUS InstallCmosTokens()
{
    return InstallProtocolOnce(service);
}
