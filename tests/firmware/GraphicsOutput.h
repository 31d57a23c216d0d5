// The display: a Graphics Output protocol over a frame buffer that tests read as pixels, in the modes of the real
// machine's display adapter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "uefi/GraphicsOutput.h"

namespace hosted {

class PoolMemory;

class Display {
public:
    explicit Display(PoolMemory& pool);

    EfiGraphicsOutputProtocol* Protocol() { return &instance_.protocol; }
    // The adapter's path, and the output's below it.
    const std::vector<u8>& AdapterPath() const { return adapterPath_; }
    const std::vector<u8>& DevicePath() const { return devicePath_; }

    u32 Width() const { return info_.horizontalResolution; }
    u32 Height() const { return info_.verticalResolution; }
    EfiGraphicsOutputBltPixel Pixel(u32 x, u32 y) const { return frame_.at(usize{y} * Width() + x); }
    const std::vector<EfiGraphicsOutputBltPixel>& Pixels() const { return frame_; }
    // A screenshot, as a binary PPM file: for looking at what a test drew. False when the file cannot be written.
    bool SaveScreenshot(const std::string& path) const;
    // How many times the frame buffer was written to by Blt, for tests of what is redrawn.
    usize Writes() const { return writes_; }

    // Texts that the font service drew onto the screen and that nothing has drawn over since.
    void NoteText(u32 x, u32 y, u32 width, u32 height, std::u16string text);
    bool Shows(std::u16string_view text) const;

    // For the text console, which draws into the same frame buffer.
    void Fill(u32 x, u32 y, u32 width, u32 height, EfiGraphicsOutputBltPixel color);
    void Put(u32 x, u32 y, EfiGraphicsOutputBltPixel color);
    // Moves the top `height` rows up by `by`.
    void ScrollUp(u32 height, u32 by);

private:
    struct Instance {
        EfiGraphicsOutputProtocol protocol;
        Display* owner;
    };
    static Display& Of(EfiGraphicsOutputProtocol* self);
    static EFI_STATUS EFIAPI QueryMode(EfiGraphicsOutputProtocol* self, u32 mode, usize* size,
                                       EfiGraphicsOutputModeInformation** info);
    static EFI_STATUS EFIAPI SetMode(EfiGraphicsOutputProtocol* self, u32 mode);
    static EFI_STATUS EFIAPI Blt(EfiGraphicsOutputProtocol* self, EfiGraphicsOutputBltPixel* buffer,
                                 BltOperation operation, usize sourceX, usize sourceY, usize destinationX,
                                 usize destinationY, usize width, usize height, usize delta);

    PoolMemory& pool_;
    Instance instance_;
    EfiGraphicsOutputMode mode_{};
    EfiGraphicsOutputModeInformation info_{};
    std::vector<EfiGraphicsOutputBltPixel> frame_;
    std::vector<u8> adapterPath_;
    std::vector<u8> devicePath_;
    usize writes_ = 0;
    struct DrawnText {
        u32 x, y, width, height;
        std::u16string text;
    };
    std::vector<DrawnText> texts_;
    void Overdrawn(usize x, usize y, usize width, usize height);
};

}  // namespace hosted
