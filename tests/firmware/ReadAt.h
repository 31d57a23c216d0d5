// How the hosted firmware reads a record out of bytes that a file or an image holds: nothing where it would reach
// past their end.
#pragma once

#include <cstring>
#include <optional>
#include <span>

#include "uefi/Types.h"

namespace hosted {

template <typename T>
std::optional<T> ReadAt(std::span<const u8> bytes, usize offset)
{
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return std::nullopt;
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

}  // namespace hosted
