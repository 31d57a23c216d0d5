// How the firmware's services hand a list back through a buffer that the caller sized: the size needed is always
// reported, and the list is copied only when all of it fits.
#pragma once

#include <algorithm>
#include <vector>

#include "uefi/Status.h"

namespace hosted {

template <typename T>
EFI_STATUS CopyToCallerBuffer(const std::vector<T>& found, usize* size, T* buffer)
{
    const usize needed = found.size() * sizeof(T);
    const usize room = *size;
    *size = needed;
    if (room < needed)
        return EFI_BUFFER_TOO_SMALL;
    if (!buffer)
        return EFI_INVALID_PARAMETER;
    std::ranges::copy(found, buffer);
    return EFI_SUCCESS;
}

}  // namespace hosted
