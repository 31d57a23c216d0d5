#include "core/support/Bytes.h"

#include <algorithm>
#include <cstring>

usize CopyBytes(MutableBytes to, Bytes from)
{
    const usize size = std::min(to.size(), from.size());
    if (size != 0)
        std::memmove(to.data(), from.data(), size);
    return size;
}

int CompareBytes(Bytes a, Bytes b)
{
    const usize size = std::min(a.size(), b.size());
    for (usize i = 0; i < size; ++i) {
        if (a[i] != b[i])
            return static_cast<i8>(a[i]) - static_cast<i8>(b[i]);
    }
    return 0;
}

void WipeBytes(MutableBytes secret)
{
    volatile u8* bytes = secret.data();
    for (usize i = 0; i < secret.size(); ++i)
        bytes[i] = 0;
}

u8 SumBytes(Bytes bytes)
{
    u8 sum = 0;
    for (const u8 byte : bytes)
        sum = static_cast<u8>(sum + byte);
    return sum;
}
