// The Simple Pointer protocol: a mouse, as movements since the last reading.
#pragma once

#include "uefi/Status.h"

struct EfiSimplePointerState {
    i32 relativeMovementX;
    i32 relativeMovementY;
    i32 relativeMovementZ;
    bool leftButton;
    bool rightButton;
};
static_assert(sizeof(EfiSimplePointerState) == 16);

// Counts per millimetre; zero for an axis that the device lacks.
struct EfiSimplePointerMode {
    u64 resolutionX;
    u64 resolutionY;
    u64 resolutionZ;
    bool leftButton;
    bool rightButton;
};
static_assert(sizeof(EfiSimplePointerMode) == 32);

struct EfiSimplePointerProtocol {
    static constexpr Guid Id = "31878C87-0B75-11D5-9A4F-0090273FC14D"_guid;

    EFI_STATUS(EFIAPI* Reset)(EfiSimplePointerProtocol* self, bool extendedVerification);
    // EFI_NOT_READY when nothing changed since the last call.
    EFI_STATUS(EFIAPI* GetState)(EfiSimplePointerProtocol* self, EfiSimplePointerState* state);
    EfiEvent waitForInput;
    EfiSimplePointerMode* mode;
};
static_assert(sizeof(EfiSimplePointerProtocol) == 32);
