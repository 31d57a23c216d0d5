// The board's pointer service: it tracks the mouse, draws the pointer onto the screen from a timer of its own and
// reports clicks, drags and the wheel. The driver starts it for a screen, links it to that screen's copy of what
// the display shows, and reads it once per turn of its action loop.
#pragma once

#include "uefi/Status.h"

// What the pointer service and the driver's compositor share: a record whose address the service is handed, laid
// out as the service reads it. The service fills the first fields; the driver fills the last three.
struct PointerScreenLink {
    const u32* x;  // The pointer's position on the virtual screen.
    const u32* y;
    const u32* sprite;  // Sprite pixels; the key colour is transparent.
    u64 unused;
    u16 spriteWidth;
    u16 spriteHeight;
    EfiEvent timer;   // The periodic timer with which the service draws the pointer.
    u8 paused;        // 1 while the compositor sends rectangles, and the timer is cancelled.
    u32* screenCopy;  // What the display shows.
    const u32* panX;
    const u32* panY;

    // The service has filled the link: only then is anything read through it.
    bool Filled() const { return x && y; }
};
static_assert(offsetof(PointerScreenLink, spriteWidth) == 32 && offsetof(PointerScreenLink, spriteHeight) == 34);
static_assert(offsetof(PointerScreenLink, timer) == 40 && offsetof(PointerScreenLink, paused) == 48);
static_assert(offsetof(PointerScreenLink, screenCopy) == 56 && offsetof(PointerScreenLink, panY) == 72);
static_assert(sizeof(PointerScreenLink) == 80);

// The button event of the last poll, which the pointer mapping turns into an action.
enum class PointerEvent : u32 {
    None = 0,
    RightClick = 1,
    Click = 2,
    DoubleClick = 4,
    Dragging = 6,  // The left button is held while the pointer moves.
    Released = 9,  // The left button let go after a drag.
    WheelUp = 21,
    WheelDown = 22,
};

// Operations by their place in the table; the places that no caller uses answer EFI_UNSUPPORTED.
struct MousePointerProtocol {
    static constexpr Guid Id = "C7A7030C-C3D8-45EE-BED9-5D9E76762953"_guid;

    using Unused = EFI_STATUS(EFIAPI*)(MousePointerProtocol* self);

    Unused reserved0;
    // Reads the devices at once, outside the timer; the arguments are not read.
    EFI_STATUS(EFIAPI* Poll)(MousePointerProtocol* self, usize, usize);
    // Starts the service, and keeps the pointer inside the rectangle from (minX, minY) to (maxX, maxY).
    EFI_STATUS(EFIAPI* SetArea)(MousePointerProtocol* self, u32 minX, u32 minY, u32 maxX, u32 maxY);
    EFI_STATUS(EFIAPI* Redraw)(MousePointerProtocol* self);
    EFI_STATUS(EFIAPI* Hide)(MousePointerProtocol* self);
    EFI_STATUS(EFIAPI* Show)(MousePointerProtocol* self);
    // The position on the virtual screen, and the wheel's count.
    EFI_STATUS(EFIAPI* GetPosition)(MousePointerProtocol* self, u32* x, u32* y, u32* z);
    EFI_STATUS(EFIAPI* MoveTo)(MousePointerProtocol* self, u32 x, u32 y);
    Unused reserved8;
    // The event since the last call, PointerEvent::None when there was none.
    EFI_STATUS(EFIAPI* GetEvent)(MousePointerProtocol* self, PointerEvent* event);
    Unused reserved10;
    Unused reserved11;
    // The service stops drawing and tracking, and empties the link that it filled.
    EFI_STATUS(EFIAPI* Stop)(MousePointerProtocol* self);
    Unused reserved13;
    Unused reserved14;
    Unused reserved15;
    // With TRUE the pointer stays hidden until it moves; with FALSE it shows at once when it is shown.
    EFI_STATUS(EFIAPI* SetHideUntilMoved)(MousePointerProtocol* self, bool hide);
    Unused reserved17;
    Unused reserved18;
    EFI_STATUS(EFIAPI* LinkScreen)(MousePointerProtocol* self, PointerScreenLink* link);
};
static_assert(sizeof(MousePointerProtocol) == 20 * sizeof(void*));
