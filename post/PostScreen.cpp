#include "post/PostScreen.h"

#include <algorithm>

#include "core/support/ByteReader.h"
#include "core/support/Firmware.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "post/BgrtTable.h"
#include "post/PostLogo.h"
#include "render/Pointer.h"
#include "render/images/BmpDecoder.h"
#include "render/images/GifAnimation.h"
#include "render/images/ImageDecoder.h"
#include "uefi/DevicePath.h"
#include "uefi/EdidActive.h"

namespace {

constexpr EfiGraphicsOutputBltPixel Black{};

// The POST screen as the animations see it: frames go on while the boot waits on the logo, or on the text screen's
// image, and stop once setup, a menu or a boot takes the screen.
class PostAnimationScreen final : public AnimationScreen {
public:
    bool ShowsLogo() override { return Post().state.load() < PostState::EnteringSetup && !Post().setupRequested; }
    bool SetupRequested() override { return Post().setupRequested; }
    void DrawFrame(const GifAnimation& animation, const FrameRect& changed) override
    {
        const BltImage& canvas = animation.Canvas();
        const GifAnimation::Placement& where = animation.Where();
        HidePointer();
        BltAtPosition(reinterpret_cast<const EfiGraphicsOutputBltPixel*>(canvas.Pixels().data()),
                      {static_cast<Placement>(where.code), where.x, where.y}, canvas.width, canvas.height, canvas.width,
                      changed);
        ShowPointer();
    }
    void ClearLogoScreen() override
    {
        FillScreenBlack();
        InvalidateBgrt();
    }
};

PostAnimationScreen& AnimationScreenOfPost()
{
    static PostAnimationScreen screen;
    return screen;
}

i64 Signed(usize value)
{
    return static_cast<i64>(value);
}

// The screen's part of a rectangle at (x, y): how far the source moves in, and what is left of the size.
struct Clipped {
    usize sourceX;
    usize sourceY;
    usize x;
    usize y;
    usize width;
    usize height;
};

std::optional<Clipped> ClipToScreen(i64 x, i64 y, usize width, usize height, usize screenWidth, usize screenHeight)
{
    Clipped clipped{0, 0, 0, 0, width, height};
    if (x < 0) {
        if (static_cast<u64>(-x) >= width)
            return std::nullopt;
        clipped.sourceX = static_cast<usize>(-x);
        clipped.width -= clipped.sourceX;
        x = 0;
    }
    if (y < 0) {
        if (static_cast<u64>(-y) >= height)
            return std::nullopt;
        clipped.sourceY = static_cast<usize>(-y);
        clipped.height -= clipped.sourceY;
        y = 0;
    }
    if (static_cast<u64>(x) >= screenWidth || static_cast<u64>(y) >= screenHeight)
        return std::nullopt;
    clipped.x = static_cast<usize>(x);
    clipped.y = static_cast<usize>(y);
    clipped.width = std::min(clipped.width, screenWidth - clipped.x);
    clipped.height = std::min(clipped.height, screenHeight - clipped.y);
    return clipped;
}

void PutBmpU16(u8* at, u16 value)
{
    at[0] = static_cast<u8>(value);
    at[1] = static_cast<u8>(value >> 8);
}

void PutBmpU32(u8* at, u32 value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<u8>(value >> (8 * i));
}

constexpr usize BmpHeaderSize = 54;

struct SavedPostScreen {
    ScreenCopy copy;
};

SavedPostScreen& SavedImage()
{
    static SavedPostScreen saved;
    return saved;
}

}  // namespace

PostScreenState& PostScreen()
{
    static PostScreenState state;
    return state;
}

EfiGraphicsOutputProtocol* LocateGopWithDevicePath()
{
    PostScreenState& screen = PostScreen();
    screen.display = nullptr;
    for (const EfiHandle handle : HandlesWith<EfiGraphicsOutputProtocol>()) {
        if (FindProtocol<EfiDevicePath>(handle)) {
            screen.display = FindProtocol<EfiGraphicsOutputProtocol>();
            break;
        }
    }
    return screen.display;
}

void GetScreenResolution(usize& width, usize& height)
{
    const EfiGraphicsOutputProtocol* display = PostScreen().display;
    width = display ? display->mode->info->horizontalResolution : 0;
    height = display ? display->mode->info->verticalResolution : 0;
}

EFI_STATUS SetGopModeByResolution(u32 width, u32 height)
{
    EfiGraphicsOutputProtocol* display = PostScreen().display;
    if (!display)
        return EFI_NOT_FOUND;
    for (u32 mode = 0; mode < display->mode->maxMode; ++mode) {
        usize size = 0;
        EfiGraphicsOutputModeInformation* info = nullptr;
        if (Failed(display->QueryMode(display, mode, &size, &info)))
            continue;
        const bool match = info->horizontalResolution == width && info->verticalResolution == height;
        FreePool(info);
        if (!match)
            continue;
        if (mode == display->mode->mode || Succeeded(display->SetMode(display, mode)))
            return EFI_SUCCESS;
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS SetPreferredGraphicsMode()
{
    if (const auto* edid = FindProtocol<EfiEdidActiveProtocol>(); edid && edid->edid && edid->sizeOfEdid > 0) {
        const Bytes block(edid->edid, edid->sizeOfEdid);
        const auto features = ReadAt<u8>(block, 24);
        if (!features || (*features & 0x02) == 0)
            return EFI_UNSUPPORTED;
        // The first detailed timing descriptor: the low eight bits of each size, and the high four in a shared byte.
        const auto timing = Slice(block, 54, 8);
        if (timing) {
            const u32 width = ((u32((*timing)[4]) & 0xF0) << 4) + (*timing)[2];
            const u32 height = ((u32((*timing)[7]) & 0xF0) << 4) + (*timing)[5];
            if (const EFI_STATUS status = SetGopModeByResolution(width, height); Succeeded(status))
                return status;
        }
    }
    return SetGopModeByResolution(1024, 768);
}

EFI_STATUS ChooseClosestGopMode(usize width, usize height)
{
    EfiGraphicsOutputProtocol* display = PostScreen().display;
    if (!display)
        return EFI_UNSUPPORTED;
    u32 best = 0;
    std::optional<u64> bestDistance;
    for (u32 mode = 0; mode < display->mode->maxMode; ++mode) {
        usize size = 0;
        EfiGraphicsOutputModeInformation* info = nullptr;
        if (Failed(display->QueryMode(display, mode, &size, &info)))
            continue;
        const u64 distance = static_cast<u64>(std::abs(Signed(width) - info->horizontalResolution) +
                                              std::abs(Signed(height) - info->verticalResolution));
        FreePool(info);
        if (!bestDistance || distance <= *bestDistance) {
            best = mode;
            bestDistance = distance;
        }
    }
    display->SetMode(display, best);
    return EFI_SUCCESS;
}

ScreenPoint PlaceOnScreen(const ScreenPlace& where, usize width, usize height)
{
    usize screenWidth = 0;
    usize screenHeight = 0;
    GetScreenResolution(screenWidth, screenHeight);
    const i64 W = Signed(screenWidth);
    const i64 H = Signed(screenHeight);
    const i64 w = Signed(width);
    const i64 h = Signed(height);
    const i64 x = Signed(where.x);
    const i64 y = Signed(where.y);
    switch (where.placement) {
    case Placement::TopLeft:
        return {x, y};
    case Placement::TopCentre:
        return {(W - w) / 2, y};
    case Placement::TopRight:
        return {W - w - x, y};
    case Placement::RightCentre:
        return {W - w - x, (H - h) / 2};
    case Placement::BottomRight:
        return {W - w - x, H - h - y};
    case Placement::BottomCentre:
        return {(W - w) / 2, H - h - y};
    case Placement::BottomLeft:
        return {x, H - h - y};
    case Placement::LeftCentre:
        return {x, (H - h) / 2};
    case Placement::Centre:
        if (w <= W * 40 / 100 && h <= H * 40 / 100)
            return {(W - w) / 2, H * 382 / 1000 - h / 2};
        return {(W - w) / 2, (H - h) / 2};
    }
    return {x, y};
}

void BltAtPosition(const EfiGraphicsOutputBltPixel* pixels, const ScreenPlace& where, usize width, usize height,
                   usize stride, const std::optional<FrameRect>& frame)
{
    EfiGraphicsOutputProtocol* display = PostScreen().display;
    if (!display || !pixels)
        return;
    usize screenWidth = 0;
    usize screenHeight = 0;
    GetScreenResolution(screenWidth, screenHeight);
    ScreenPoint at = PlaceOnScreen(where, width, height);
    usize sourceX = 0;
    usize sourceY = 0;
    if (frame) {
        // A later frame of an animation: its rectangle, at its offset from where the whole canvas stands.
        const u32 left = std::min(frame->left, static_cast<u32>(width));
        const u32 top = std::min(frame->top, static_cast<u32>(height));
        at.x += left;
        at.y += top;
        sourceX = left;
        sourceY = top;
        width = std::min<usize>(frame->width, width - left);
        height = std::min<usize>(frame->height, height - top);
    }
    const auto clipped = ClipToScreen(at.x, at.y, width, height, screenWidth, screenHeight);
    if (!clipped || clipped->width == 0 || clipped->height == 0)
        return;
    display->Blt(display, const_cast<EfiGraphicsOutputBltPixel*>(pixels), BltOperation::BufferToVideo,
                 sourceX + clipped->sourceX, sourceY + clipped->sourceY, clipped->x, clipped->y, clipped->width,
                 clipped->height, stride * sizeof(EfiGraphicsOutputBltPixel));
    if (PostScreen().tracking)
        AddDrawnArea({clipped->x, clipped->y, clipped->width, clipped->height});
}

void StartTrackingDrawnArea()
{
    PostScreenState& screen = PostScreen();
    screen.tracking = true;
    screen.drawn.reset();
    screen.animatedLogo = false;
}

void StopTrackingDrawnArea()
{
    PostScreen().tracking = false;
}

std::optional<ScreenRect> GetDrawnArea()
{
    return PostScreen().drawn;
}

void AddDrawnArea(const ScreenRect& rect)
{
    std::optional<ScreenRect>& drawn = PostScreen().drawn;
    if (!drawn) {
        drawn = rect;
        return;
    }
    const usize left = std::min(drawn->x, rect.x);
    const usize top = std::min(drawn->y, rect.y);
    const usize right = std::max(drawn->x + drawn->width, rect.x + rect.width);
    const usize bottom = std::max(drawn->y + drawn->height, rect.y + rect.height);
    drawn = ScreenRect{left, top, right - left, bottom - top};
}

Result<Buffer> CaptureDrawnAreaAsBmp()
{
    EfiGraphicsOutputProtocol* display = PostScreen().display;
    const auto area = GetDrawnArea();
    if (!display || !area || area->width == 0 || area->height == 0)
        return Error(EFI_NOT_FOUND);
    const u64 rowSize = (u64(area->width) * 3 + 3) & ~u64(3);
    const u64 imageSize = rowSize * area->height;
    if (imageSize + BmpHeaderSize > 0xFFFFFFFF)
        return Error(EFI_UNSUPPORTED);
    auto pixels = TRY(PoolArray<EfiGraphicsOutputBltPixel>::AllocateUninitialized(area->width * area->height));
    TRY(display->Blt(display, pixels.data(), BltOperation::VideoToBltBuffer, area->x, area->y, 0, 0, area->width,
                     area->height, 0));
    auto bmp = TRY(Buffer::Allocate(BmpHeaderSize + imageSize));
    u8* header = bmp.data();
    header[0] = 'B';
    header[1] = 'M';
    PutBmpU32(header + 2, static_cast<u32>(BmpHeaderSize + imageSize));
    PutBmpU32(header + 10, BmpHeaderSize);
    PutBmpU32(header + 14, 40);
    PutBmpU32(header + 18, static_cast<u32>(area->width));
    PutBmpU32(header + 22, static_cast<u32>(area->height));
    PutBmpU16(header + 26, 1);
    PutBmpU16(header + 28, 24);
    PutBmpU32(header + 34, static_cast<u32>(imageSize));
    // Rows from the bottom up, as a BMP of positive height keeps them; the zeroed buffer pads each row.
    for (usize row = 0; row < area->height; ++row) {
        u8* out = bmp.data() + BmpHeaderSize + rowSize * (area->height - 1 - row);
        for (usize column = 0; column < area->width; ++column) {
            const EfiGraphicsOutputBltPixel& pixel = pixels[row * area->width + column];
            *out++ = pixel.blue;
            *out++ = pixel.green;
            *out++ = pixel.red;
        }
    }
    return bmp;
}

EFI_STATUS DecodeImage(Bytes data, BltImage& image, bool* animated)
{
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M')
        return ConvertBmpToBlt(data, image);
    return ConvertImageToBlt(data, image, animated);
}

Result<DrawnImage> DrawImageAtPosition(Buffer& image, const ScreenPlace& where, bool fitMode)
{
    if (!LocateGopWithDevicePath())
        return Error(EFI_UNSUPPORTED);
    BltImage decoded;
    bool animated = false;
    TRY(DecodeImage(image.AsBytes(), decoded, &animated));
    usize screenWidth = 0;
    usize screenHeight = 0;
    GetScreenResolution(screenWidth, screenHeight);
    if (fitMode && (decoded.width > screenWidth || decoded.height > screenHeight))
        ChooseClosestGopMode(decoded.width, decoded.height);
    const DrawnImage drawn{decoded.width, decoded.height, false};
    BltAtPosition(reinterpret_cast<const EfiGraphicsOutputBltPixel*>(decoded.Pixels().data()), where, decoded.width,
                  decoded.height, decoded.width);
    if (!animated)
        return drawn;
    const GifAnimation::Placement placement{static_cast<u32>(where.placement), where.x, where.y};
    if (!StartGifAnimation(AnimationScreenOfPost(), placement, decoded, image))
        return drawn;
    if (PostScreen().tracking)
        PostScreen().animatedLogo = true;
    return DrawnImage{drawn.width, drawn.height, true};
}

void FillScreenBlack()
{
    EfiGraphicsOutputProtocol* display = LocateGopWithDevicePath();
    if (!display)
        return;
    usize width = 0;
    usize height = 0;
    GetScreenResolution(width, height);
    EfiGraphicsOutputBltPixel black = Black;
    display->Blt(display, &black, BltOperation::VideoFill, 0, 0, 0, 0, width, height, 0);
}

EFI_STATUS ClearLogoScreen()
{
    StopGifAnimations();
    FillScreenBlack();
    return InvalidateBgrt();
}

void SetConsoleScreenMode(ScreenMode mode)
{
    if (ConsoleScreenModeProtocol* service = PostScreen().screenMode)
        service->SetMode(service, mode);
}

ScreenCopy SaveGraphicsScreen()
{
    ScreenCopy copy;
    EfiGraphicsOutputProtocol* display = LocateGopWithDevicePath();
    HidePointer();
    if (display && PostScreen().quietBoot) {
        GetScreenResolution(copy.width, copy.height);
        if (auto pixels = PoolArray<EfiGraphicsOutputBltPixel>::AllocateUninitialized(copy.width * copy.height);
            pixels && Succeeded(display->Blt(display, pixels->data(), BltOperation::VideoToBltBuffer, 0, 0, 0, 0,
                                             copy.width, copy.height, 0)))
            copy.pixels = std::move(*pixels);
    }
    ShowPointer();
    if (copy.pixels.empty())
        return {};
    return copy;
}

void RestoreGraphicsScreen(ScreenCopy copy)
{
    HidePointer();
    EfiGraphicsOutputProtocol* display = LocateGopWithDevicePath();
    if (!copy.pixels.empty()) {
        SetConsoleScreenMode(ScreenMode::Graphics);
        if (display && copy.width && copy.height) {
            usize width = 0;
            usize height = 0;
            GetScreenResolution(width, height);
            if (width != copy.width || height != copy.height)
                ChooseClosestGopMode(copy.width, copy.height);
            display->Blt(display, copy.pixels.data(), BltOperation::BufferToVideo, 0, 0, 0, 0, copy.width, copy.height,
                         0);
        }
    }
    ShowPointer();
    if (SystemTable().conOut && (!PostScreen().quietBoot || !display)) {
        ClearLogoScreen();
        SwitchToTextPostScreen();
    }
}

void ForgetPostScreen()
{
    ForgetGifAnimations();
    std::construct_at(&PostScreen());
    std::construct_at(&SavedImage());
    ForgetPostLogo();
}

void SavePostScreenImage()
{
    EfiGraphicsOutputProtocol* display = LocateGopWithDevicePath();
    if (!display)
        return;
    ScreenCopy copy;
    GetScreenResolution(copy.width, copy.height);
    auto pixels = PoolArray<EfiGraphicsOutputBltPixel>::AllocateUninitialized(copy.width * copy.height);
    if (!pixels)
        return;
    HidePointer();
    const EFI_STATUS status =
        display->Blt(display, pixels->data(), BltOperation::VideoToBltBuffer, 0, 0, 0, 0, copy.width, copy.height, 0);
    ShowPointer();
    if (Succeeded(status)) {
        copy.pixels = std::move(*pixels);
        SavedImage().copy = std::move(copy);
    }
}

void RestorePostScreenImage()
{
    ScreenCopy copy = std::move(SavedImage().copy);
    SavedImage().copy = {};
    EfiGraphicsOutputProtocol* display = LocateGopWithDevicePath();
    if (copy.pixels.empty() || !display)
        return;
    HidePointer();
    display->Blt(display, copy.pixels.data(), BltOperation::BufferToVideo, 0, 0, 0, 0, copy.width, copy.height, 0);
    ShowPointer();
}
