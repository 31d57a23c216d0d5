// The Absolute Pointer protocol: a tablet or a touch screen, as positions within the device's range.
#pragma once

#include "Flags.h"
#include "uefi/Status.h"

enum class AbsolutePointerAttributes : u32 { None = 0, SupportsAltActive = 0x01, SupportsPressureAsZ = 0x02 };
FLAG_ENUM(AbsolutePointerAttributes);

enum class AbsolutePointerButtons : u32 { None = 0, TouchActive = 0x01, AltActive = 0x02 };
FLAG_ENUM(AbsolutePointerButtons);

struct EfiAbsolutePointerMode {
    u64 absoluteMinX;
    u64 absoluteMinY;
    u64 absoluteMinZ;
    u64 absoluteMaxX;
    u64 absoluteMaxY;
    u64 absoluteMaxZ;
    AbsolutePointerAttributes attributes;
};
static_assert(sizeof(EfiAbsolutePointerMode) == 56);

struct EfiAbsolutePointerState {
    u64 currentX;
    u64 currentY;
    u64 currentZ;
    AbsolutePointerButtons activeButtons;
};
static_assert(sizeof(EfiAbsolutePointerState) == 32);

struct EfiAbsolutePointerProtocol {
    static constexpr Guid Id = "8D59D32B-C655-4AE9-9B15-F25904992A43"_guid;

    EFI_STATUS(EFIAPI* Reset)(EfiAbsolutePointerProtocol* self, bool extendedVerification);
    // EFI_NOT_READY when nothing changed since the last call.
    EFI_STATUS(EFIAPI* GetState)(EfiAbsolutePointerProtocol* self, EfiAbsolutePointerState* state);
    EfiEvent waitForInput;
    EfiAbsolutePointerMode* mode;
};
static_assert(sizeof(EfiAbsolutePointerProtocol) == 32);
