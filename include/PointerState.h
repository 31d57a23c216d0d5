// The pointer as an action loop sees it: where it is, whether it moved since the last look, and what its buttons
// and wheel did.
#pragma once

#include "platform/MousePointer.h"

struct PointerState {
    u32 moved = 0;  // 1 when x or y changed since the last read.
    u32 x = 0;
    u32 y = 0;
    PointerEvent event = PointerEvent::None;
    u32 wheel = 0;
};
static_assert(sizeof(PointerState) == 20);
