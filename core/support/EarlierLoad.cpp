#include "core/support/EarlierLoad.h"

#include <algorithm>
#include <new>

namespace {

// The kept blocks, each led by the one kept before it.
constinit void* lastKept = nullptr;

}  // namespace

void KeepLeftByEarlierLoad(const void* bytes, usize size)
{
    // A first load finds its pointers as the image file made them: null, with nothing to keep.
    const auto* first = static_cast<const u8*>(bytes);
    if (std::all_of(first, first + size, [](u8 byte) { return byte == 0; }))
        return;
    // Not a pool block: the hosted machine poisons those of a boot that ended, and checks no pointers in them.
    auto* block = new (std::nothrow) u8[sizeof(void*) + size];
    if (!block)
        return;
    std::memcpy(block, &lastKept, sizeof(void*));
    std::memcpy(block + sizeof(void*), bytes, size);
    lastKept = block;
}
