#include "tests/firmware/GraphicsOutput.h"

#include <cstring>
#include <fstream>

#include "tests/firmware/DevicePaths.h"
#include "tests/firmware/PoolMemory.h"

namespace hosted {

namespace {

struct Resolution {
    u32 width;
    u32 height;
};
constexpr Resolution Modes[] = {{800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}};

EfiGraphicsOutputModeInformation InfoOf(u32 mode)
{
    return {0,  Modes[mode].width, Modes[mode].height, PixelFormat::BlueGreenRedReserved8BitPerColor,
            {}, Modes[mode].width};
}

}  // namespace

Display::Display(PoolMemory& pool) : pool_(pool)
{
    instance_ = {{QueryMode, SetMode, Blt, &mode_}, this};
    mode_.maxMode = std::size(Modes);
    mode_.info = &info_;
    mode_.sizeOfInfo = sizeof(info_);
    // The adapter of the real machine: PCI device 2 below the root bridge.
    struct [[gnu::packed]] {
        u32 hid;
        u32 uid;
    } root{0x0A0341D0, 0};
    adapterPath_ = PathBuilder()
                       .Node(NodeKind::Acpi, {reinterpret_cast<const u8*>(&root), sizeof(root)})
                       .Add(PciNode{.function = 0, .device = 2})
                       .Build();
    // The output is the adapter's first display, by its ACPI address.
    constexpr u32 firstDisplay = 0x80010100;
    devicePath_ = PathBuilder(AsPath(adapterPath_))
                      .Node(static_cast<NodeKind>(0x0302), {reinterpret_cast<const u8*>(&firstDisplay), 4})
                      .Build();
    SetMode(&instance_.protocol, 0);
}

Display& Display::Of(EfiGraphicsOutputProtocol* self)
{
    return *reinterpret_cast<Instance*>(self)->owner;
}

EFI_STATUS EFIAPI Display::QueryMode(EfiGraphicsOutputProtocol* self, u32 mode, usize* size,
                                     EfiGraphicsOutputModeInformation** info)
{
    Display& display = Of(self);
    if (!size || !info || mode >= display.mode_.maxMode)
        return EFI_INVALID_PARAMETER;
    auto* copy = static_cast<EfiGraphicsOutputModeInformation*>(display.pool_.Allocate(sizeof(**info)));
    if (!copy)
        return EFI_OUT_OF_RESOURCES;
    *copy = InfoOf(mode);
    *info = copy;
    *size = sizeof(*copy);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Display::SetMode(EfiGraphicsOutputProtocol* self, u32 mode)
{
    Display& display = Of(self);
    if (mode >= display.mode_.maxMode)
        return EFI_UNSUPPORTED;
    display.info_ = InfoOf(mode);
    display.mode_.mode = mode;
    // A mode change clears the screen to black.
    display.frame_.assign(usize{display.Width()} * display.Height(), {});
    display.texts_.clear();
    display.mode_.frameBufferBase = reinterpret_cast<u64>(display.frame_.data());
    display.mode_.frameBufferSize = display.frame_.size() * sizeof(EfiGraphicsOutputBltPixel);
    return EFI_SUCCESS;
}

void Display::Fill(u32 x, u32 y, u32 width, u32 height, EfiGraphicsOutputBltPixel color)
{
    Overdrawn(x, y, width, height);
    for (u32 row = y; row < std::min(y + height, Height()); ++row) {
        for (u32 column = x; column < std::min(x + width, Width()); ++column)
            frame_[usize{row} * Width() + column] = color;
    }
}

void Display::Put(u32 x, u32 y, EfiGraphicsOutputBltPixel color)
{
    if (x < Width() && y < Height())
        frame_[usize{y} * Width() + x] = color;
}

void Display::NoteText(u32 x, u32 y, u32 width, u32 height, std::u16string text)
{
    Overdrawn(x, y, width, height);
    texts_.push_back({x, y, width, height, std::move(text)});
}

bool Display::Shows(std::u16string_view text) const
{
    return std::ranges::any_of(
        texts_, [text](const DrawnText& drawn) { return drawn.text.find(text) != std::u16string::npos; });
}

void Display::Overdrawn(usize x, usize y, usize width, usize height)
{
    std::erase_if(texts_, [&](const DrawnText& drawn) {
        return x < drawn.x + drawn.width && drawn.x < x + width && y < drawn.y + drawn.height && drawn.y < y + height;
    });
}

bool Display::SaveScreenshot(const std::string& path) const
{
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << Width() << " " << Height() << "\n255\n";
    for (const EfiGraphicsOutputBltPixel& pixel : frame_) {
        const char rgb[3] = {static_cast<char>(pixel.red), static_cast<char>(pixel.green),
                             static_cast<char>(pixel.blue)};
        file.write(rgb, sizeof(rgb));
    }
    return static_cast<bool>(file);
}

void Display::ScrollUp(u32 height, u32 by)
{
    height = std::min(height, Height());
    if (by >= height)
        return;
    std::copy(frame_.begin() + static_cast<std::ptrdiff_t>(usize{by} * Width()),
              frame_.begin() + static_cast<std::ptrdiff_t>(usize{height} * Width()), frame_.begin());
}

EFI_STATUS EFIAPI Display::Blt(EfiGraphicsOutputProtocol* self, EfiGraphicsOutputBltPixel* buffer,
                               BltOperation operation, usize sourceX, usize sourceY, usize destinationX,
                               usize destinationY, usize width, usize height, usize delta)
{
    Display& display = Of(self);
    if (width == 0 || height == 0)
        return EFI_INVALID_PARAMETER;
    const usize screenWidth = display.Width();
    const usize screenHeight = display.Height();
    const auto fits = [&](usize x, usize y) {
        return x <= screenWidth && width <= screenWidth - x && y <= screenHeight && height <= screenHeight - y;
    };
    if (delta == 0)
        delta = width * sizeof(EfiGraphicsOutputBltPixel);
    const usize stride = delta / sizeof(EfiGraphicsOutputBltPixel);
    auto& frame = display.frame_;
    switch (operation) {
    case BltOperation::VideoFill:
        if (!buffer || !fits(destinationX, destinationY))
            return EFI_INVALID_PARAMETER;
        for (usize y = 0; y < height; ++y)
            std::fill_n(&frame[(destinationY + y) * screenWidth + destinationX], width, buffer[0]);
        break;
    case BltOperation::VideoToBltBuffer:
        if (!buffer || !fits(sourceX, sourceY))
            return EFI_INVALID_PARAMETER;
        for (usize y = 0; y < height; ++y)
            std::memcpy(&buffer[(destinationY + y) * stride + destinationX],
                        &frame[(sourceY + y) * screenWidth + sourceX], width * sizeof(*buffer));
        return EFI_SUCCESS;
    case BltOperation::BufferToVideo:
        if (!buffer || !fits(destinationX, destinationY))
            return EFI_INVALID_PARAMETER;
        for (usize y = 0; y < height; ++y)
            std::memcpy(&frame[(destinationY + y) * screenWidth + destinationX],
                        &buffer[(sourceY + y) * stride + sourceX], width * sizeof(*buffer));
        break;
    case BltOperation::VideoToVideo: {
        if (!fits(sourceX, sourceY) || !fits(destinationX, destinationY))
            return EFI_INVALID_PARAMETER;
        const std::vector copy(frame);
        for (usize y = 0; y < height; ++y)
            std::memcpy(&frame[(destinationY + y) * screenWidth + destinationX],
                        &copy[(sourceY + y) * screenWidth + sourceX], width * sizeof(*buffer));
        break;
    }
    default:
        return EFI_INVALID_PARAMETER;
    }
    ++display.writes_;
    display.Overdrawn(destinationX, destinationY, width, height);
    return EFI_SUCCESS;
}

}  // namespace hosted
