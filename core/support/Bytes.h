// Views of raw bytes, and the ways between them and typed values.
#pragma once

#include <ranges>
#include <span>
#include <type_traits>

#include "uefi/Types.h"

using Bytes = std::span<const u8>;
using MutableBytes = std::span<u8>;

// A value whose bytes are all there is to it. Spans and string views are trivially copyable too, but whoever passes
// one means the elements, so they are kept out.
template <typename T>
concept PlainValue = std::is_trivially_copyable_v<T> && !std::ranges::view<T>;

template <PlainValue T>
Bytes BytesOf(const T& value)
{
    return {reinterpret_cast<const u8*>(&value), sizeof(T)};
}

template <PlainValue T>
MutableBytes MutableBytesOf(T& value)
{
    return {reinterpret_cast<u8*>(&value), sizeof(T)};
}

// The bytes of the elements of a vector, span or string (without its terminator).
template <std::ranges::contiguous_range R>
Bytes ElementBytes(const R& range)
{
    return {reinterpret_cast<const u8*>(std::ranges::data(range)),
            std::ranges::size(range) * sizeof(std::ranges::range_value_t<R>)};
}

// Copies as much as fits, and returns how much that was. The ranges may overlap.
usize CopyBytes(MutableBytes to, Bytes from);

// 0 when equal, else the difference of the first differing bytes, each taken as signed. Compares the common length.
int CompareBytes(Bytes a, Bytes b);

// Zeroes a secret in a way that the optimiser cannot drop.
void WipeBytes(MutableBytes secret);

// The sum of all bytes, modulo 256.
u8 SumBytes(Bytes bytes);
