#include "core/forms/IfrWalk.h"

Result<IfrOp> IfrOp::At(Bytes rest)
{
    if (rest.size() < sizeof(EfiIfrOpHeader))
        return Error(EFI_COMPROMISED_DATA);
    // A length below the header's would never move the walk on.
    const usize length = rest[1] & 0x7F;
    if (length < sizeof(EfiIfrOpHeader) || length > rest.size())
        return Error(EFI_COMPROMISED_DATA);
    return IfrOp(rest);
}
