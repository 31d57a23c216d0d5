// The memory record through which FreeType allocates: zero-filled blocks of the firmware's pool, so that a font too
// large for the memory left is an error that can be reported, and what the library keeps shows in the pool.
#pragma once

#include <algorithm>
#include <cstring>

#include "core/support/Pool.h"

// clang-format off: the library's own header comes first.
#include <ft2build.h>
#include <freetype/ftsystem.h>
// clang-format on

// The record must outlive every library made with it.
inline FT_MemoryRec_ FreeTypePoolMemory()
{
    return {
        .user = nullptr,
        .alloc = [](FT_Memory, long size) { return AllocZeroedPool(static_cast<usize>(size)); },
        .free = [](FT_Memory, void* block) { FreePool(block); },
        // The pool cannot grow a block in place. A failure keeps the old block, which the library still owns.
        .realloc =
            [](FT_Memory, long size, long newSize, void* block) {
                void* moved = AllocZeroedPool(static_cast<usize>(newSize));
                if (moved) {
                    std::memcpy(moved, block, static_cast<usize>(std::min(size, newSize)));
                    FreePool(block);
                }
                return moved;
            },
    };
}
