// Pointer devices that a machine may have: a mouse behind the Simple Pointer protocol, and a tablet behind the
// Absolute Pointer protocol. Tests move them; the driver reads what changed since it last looked.
#pragma once

#include "uefi/AbsolutePointer.h"
#include "uefi/SimplePointer.h"

namespace hosted {

class Events;

class Mouse {
public:
    explicit Mouse(Events& events);
    EfiSimplePointerProtocol* Protocol() { return &instance_.protocol; }
    void Move(i32 dx, i32 dy, bool left, bool right);

private:
    struct Instance {
        EfiSimplePointerProtocol protocol;
        Mouse* owner;
    };
    static EFI_STATUS EFIAPI Reset(EfiSimplePointerProtocol* self, bool extended);
    static EFI_STATUS EFIAPI GetState(EfiSimplePointerProtocol* self, EfiSimplePointerState* state);
    static void EFIAPI WaitNotify(EfiEvent event, void* context);

    Events& events_;
    Instance instance_;
    EfiSimplePointerMode mode_{};
    EfiSimplePointerState state_{};
    bool changed_ = false;
};

class Tablet {
public:
    // The largest position on each axis: the tablet spans the screen, whatever its size.
    static constexpr u64 Range = 0x7FFF;

    explicit Tablet(Events& events);
    EfiAbsolutePointerProtocol* Protocol() { return &instance_.protocol; }
    // A position in the tablet's range of 0 to Range on each axis.
    void Touch(u64 x, u64 y, bool pressed);

private:
    struct Instance {
        EfiAbsolutePointerProtocol protocol;
        Tablet* owner;
    };
    static EFI_STATUS EFIAPI Reset(EfiAbsolutePointerProtocol* self, bool extended);
    static EFI_STATUS EFIAPI GetState(EfiAbsolutePointerProtocol* self, EfiAbsolutePointerState* state);
    static void EFIAPI WaitNotify(EfiEvent event, void* context);

    Events& events_;
    Instance instance_;
    EfiAbsolutePointerMode mode_{};
    EfiAbsolutePointerState state_{};
    bool changed_ = false;
};

// A second mouse, with the wheel that the machine's own lacks: a test installs it and sets `turned`, which the
// next look reads once.
struct WheelMouse {
    EfiSimplePointerProtocol protocol{.Reset = Reset, .GetState = GetState};
    static inline i32 turned = 0;
    static EFI_STATUS EFIAPI Reset(EfiSimplePointerProtocol*, bool) { return EFI_SUCCESS; }
    static EFI_STATUS EFIAPI GetState(EfiSimplePointerProtocol*, EfiSimplePointerState* state)
    {
        if (turned == 0)
            return EFI_NOT_READY;
        *state = {.relativeMovementZ = turned};
        turned = 0;
        return EFI_SUCCESS;
    }
};

}  // namespace hosted
