// The Graphics Output protocol: the display's modes, its frame buffer and the block transfer.
#pragma once

#include "uefi/Status.h"

enum class PixelFormat : u32 {
    RedGreenBlueReserved8BitPerColor,
    BlueGreenRedReserved8BitPerColor,
    BitMask,
    BltOnly,
};

struct EfiPixelBitmask {
    u32 redMask;
    u32 greenMask;
    u32 blueMask;
    u32 reservedMask;
};
static_assert(sizeof(EfiPixelBitmask) == 16);

struct EfiGraphicsOutputModeInformation {
    u32 version;
    u32 horizontalResolution;
    u32 verticalResolution;
    PixelFormat pixelFormat;
    EfiPixelBitmask pixelInformation;
    u32 pixelsPerScanLine;
};
static_assert(sizeof(EfiGraphicsOutputModeInformation) == 36);

struct EfiGraphicsOutputMode {
    u32 maxMode;
    u32 mode;
    EfiGraphicsOutputModeInformation* info;
    usize sizeOfInfo;
    u64 frameBufferBase;
    usize frameBufferSize;
};
static_assert(sizeof(EfiGraphicsOutputMode) == 40);

struct EfiGraphicsOutputBltPixel {
    u8 blue;
    u8 green;
    u8 red;
    u8 reserved;

    friend constexpr bool operator==(const EfiGraphicsOutputBltPixel&, const EfiGraphicsOutputBltPixel&) = default;
};
static_assert(sizeof(EfiGraphicsOutputBltPixel) == 4);

enum class BltOperation : u32 {
    VideoFill,
    VideoToBltBuffer,
    BufferToVideo,
    VideoToVideo,
};

struct EfiGraphicsOutputProtocol {
    static constexpr Guid Id = "9042A9DE-23DC-4A38-96FB-7ADED080516A"_guid;

    // The information is allocated from the pool; the caller frees it.
    EFI_STATUS(EFIAPI* QueryMode)(EfiGraphicsOutputProtocol* self, u32 mode, usize* sizeOfInfo,
                                  EfiGraphicsOutputModeInformation** info);
    EFI_STATUS(EFIAPI* SetMode)(EfiGraphicsOutputProtocol* self, u32 mode);
    // `delta` is the bytes of a row of the buffer; zero means the width of the rectangle.
    EFI_STATUS(EFIAPI* Blt)(EfiGraphicsOutputProtocol* self, EfiGraphicsOutputBltPixel* buffer, BltOperation operation,
                            usize sourceX, usize sourceY, usize destinationX, usize destinationY, usize width,
                            usize height, usize delta);
    EfiGraphicsOutputMode* mode;
};
static_assert(sizeof(EfiGraphicsOutputProtocol) == 32);
