// GIF87a and GIF89a images, decoded frame by frame onto one canvas of the logical screen's size. Frames are drawn over
// each other as they come (disposal methods are not applied), each clipped to its rectangle and to the canvas.
#pragma once

#include <array>

#include "render/images/BltImage.h"

// The part of the canvas that a decode drew into.
struct FrameRect {
    u32 left = 0;
    u32 top = 0;
    u32 width = 0;
    u32 height = 0;

    bool Empty() const { return width == 0 || height == 0; }
    void Include(const FrameRect& other);
    friend constexpr bool operator==(const FrameRect&, const FrameRect&) = default;
};

class GifDecoder {
public:
    // The signature, the logical screen and the global colour table; the decode then stands at the first frame.
    EFI_STATUS ReadHeader(Bytes gif);

    u16 Width() const { return width_; }
    u16 Height() const { return height_; }

    // Where the decode stands in the file, and a way back to a place that it stood at before.
    usize Position() const { return position_; }
    void Seek(usize position) { position_ = position; }

    // Decodes frames onto `canvas` (Width() x Height()) up to and including the next frame that has a delay, which
    // it returns in milliseconds, at least 100. 0 means that the file ended before another frame with a delay.
    // EFI_COMPROMISED_DATA for a malformed or cut file, after drawing what it could.
    Result<u32> DecodeFrames(BltImage& canvas);

    // What the last DecodeFrames drew into.
    const FrameRect& Drawn() const { return drawn_; }

private:
    struct Frame;
    class CodeReader;

    Result<u8> ReadByte();
    EFI_STATUS ReadColourTable(std::array<BltPixel, 256>& table, u8 flags);
    EFI_STATUS SkipSubBlocks();
    EFI_STATUS DecodeImage(BltImage& canvas, Frame& frame);

    Bytes data_;
    usize position_ = 0;
    u16 width_ = 0;
    u16 height_ = 0;
    bool hasGlobalTable_ = false;
    std::array<BltPixel, 256> globalTable_{};
    std::array<BltPixel, 256> localTable_{};
    bool globalTableActive_ = true;
    FrameRect drawn_;
    // The dictionary of the LZW code: each entry is an earlier entry followed by one index.
    std::array<u16, 4096> prefix_{};
    std::array<u8, 4096> suffix_{};
    std::array<u8, 4097> stack_{};
};
