/*
 * Keeps the one graphics context in a function-local static and controls its life.
 * CreateGraphicsContext fills that slot through GraphicsContext::Create, Graphics lends it out as
 * a plain pointer, and FreeGraphicsContext empties it. Layers and their context point at each
 * other, so the destructor and Forget cut both directions of that link. LoadImageOnce keeps its
 * cache of small images inside the context, so the cache ends with the screen.
 */
#include "render/GraphicsContext.h"

#include <algorithm>

#include "core/support/EarlierLoad.h"
#include "core/support/Protocols.h"
#include "uefi/DevicePath.h"
#include "uefi/TimerArch.h"

namespace {

constexpr i32 MinimumWidth = 1024;
constexpr i32 MinimumHeight = 768;

std::unique_ptr<GraphicsContext>& CurrentContext()
{
    static std::unique_ptr<GraphicsContext> context;
    return context;
}

}  // namespace

GraphicsContext::GraphicsContext(EfiGraphicsOutputProtocol& display, i32 width, i32 height, i32 viewWidth,
                                 i32 viewHeight)
    : display(display), width(width), height(height), viewWidth_(viewWidth), viewHeight_(viewHeight)
{
}

GraphicsContext::~GraphicsContext()
{
    // Layers that others own outlive the list; they must not find it again.
    for (Layer* layer : layers_)
        layer->context_ = nullptr;
    layers_.clear();
    // Members are destroyed after this body, and a layer whose context_ is still set would call
    // Forget on a context that is already half gone.
    for (auto& layer : owned_)
        layer->context_ = nullptr;
}

Result<std::unique_ptr<GraphicsContext>> GraphicsContext::Create(EfiGraphicsOutputProtocol& display, Shape shape)
{
    const EfiGraphicsOutputModeInformation* mode = display.mode ? display.mode->info : nullptr;
    // With both sides at most 32767, the casts to i32 keep their value and the pixel count, at
    // most 1073676289, still fits in an i32.
    if (!mode || mode->horizontalResolution == 0 || mode->verticalResolution == 0 ||
        mode->horizontalResolution > 0x7FFF || mode->verticalResolution > 0x7FFF)
        return Error(EFI_UNSUPPORTED);
    const i32 viewWidth = i32(mode->horizontalResolution);
    const i32 viewHeight = i32(mode->verticalResolution);
    const bool atLeast = shape == Shape::AtLeast1024x768;
    const i32 width = atLeast ? std::max(viewWidth, MinimumWidth) : viewWidth;
    const i32 height = atLeast ? std::max(viewHeight, MinimumHeight) : viewHeight;
    std::unique_ptr<GraphicsContext> context(new (std::nothrow)
                                                 GraphicsContext(display, width, height, viewWidth, viewHeight));
    if (!context)
        return Error(EFI_OUT_OF_RESOURCES);
    // One short side is enough: a 1280 x 720 display gets a 1280 x 768 virtual screen and pans
    // only vertically. With DisplaySize the sizes are equal, so this stays false.
    context->panMode = viewWidth < width || viewHeight < height;
    context->backBuffer = TRY(PixelImage::Allocate(width, height, 0));
    context->blitBuffer = TRY(PixelImage::Allocate(width, height, 0));
    context->screenCopy = TRY(PixelImage::Allocate(width, height, 0));
    // These pointers lead into the context itself. They hold because it is Pinned on the heap,
    // where moving the unique_ptr does not move it; giving screenCopy a new image would leave the
    // first one dangling.
    context->pointerLink.screenCopy = context->screenCopy.Pixels().data();
    context->pointerLink.panX = &context->panX;
    context->pointerLink.panY = &context->panY;
    return context;
}

void GraphicsContext::Forget(Layer& layer, bool destroyed)
{
    std::erase(layers_, &layer);
    layer.context_ = nullptr;
    // QueueLayer also comes here to move a layer within the list, with destroyed false, so the
    // background keeps its role when it is queued again.
    if (destroyed && backgroundLayer == &layer)
        backgroundLayer = nullptr;
    if (destroyed && backdropLayer == &layer)
        backdropLayer = nullptr;
}

void GraphicsContext::ForgetPointerLink()
{
    // The screenCopy, panX and panY that Create set stay, as they point into the context and not
    // at the service's data.
    pointerLink.x = nullptr;
    pointerLink.y = nullptr;
    pointerLink.sprite = nullptr;
    pointerLink.spriteWidth = 0;
    pointerLink.spriteHeight = 0;
    pointerLink.timer = nullptr;
    pointerLink.paused = 0;
}

GraphicsContext* Graphics()
{
    return CurrentContext().get();
}

EfiGraphicsOutputProtocol* FindScreenDisplay()
{
    for (const EfiHandle handle : HandlesWith<EfiGraphicsOutputProtocol>()) {
        if (FindProtocol<EfiDevicePath>(handle))
            return FindProtocol<EfiGraphicsOutputProtocol>(handle);
    }
    return nullptr;
}

EFI_STATUS CreateGraphicsContext(GraphicsContext::Shape shape)
{
    EfiGraphicsOutputProtocol* display = FindScreenDisplay();
    if (!display)
        return EFI_NOT_READY;
    return CreateGraphicsContext(*display, shape);
}

EFI_STATUS CreateGraphicsContext(EfiGraphicsOutputProtocol& display, GraphicsContext::Shape shape)
{
    if (CurrentContext())
        return EFI_ALREADY_STARTED;
    // A failed Create returns before the assignment, so the slot stays empty and a later call can
    // try again.
    CurrentContext() = TRY(GraphicsContext::Create(display, shape));
    return EFI_SUCCESS;
}

void FreeGraphicsContext()
{
    CurrentContext().reset();
    if (auto* timer = FindProtocol<EfiTimerArchProtocol>())
        timer->SetTimerPeriod(timer, SlowTimerTick);
}

void ForgetGraphicsContext()
{
    ForgetLeftByEarlierLoad(CurrentContext());
}

Result<LoadedImage> LoadImageOnce(const Guid& file)
{
    // Up to the size of a large button: the screens' backgrounds and panels are loaded once by their owners.
    constexpr i64 SmallImagePixels = 256 * 128;
    GraphicsContext* context = Graphics();
    if (!context)
        return LoadImageByGuid(file);
    for (const auto& [guid, cached] : context->smallImages) {
        // The caller gets its own copy and may change or free it without touching the cached
        // pixels.
        if (guid == file)
            return LoadedImage{TRY(PixelImage::CopyOf(cached.pixels.View())), cached.hasAlpha};
    }
    LoadedImage loaded = TRY(LoadImageByGuid(file));
    // The limit is on area, not on sides, and is inclusive: 1024 x 32 gives 32768 and is kept. The
    // product is taken in i64 so that large images cannot overflow it.
    if (i64{loaded.pixels.Width()} * loaded.pixels.Height() <= SmallImagePixels) {
        // Without memory for the copy the image is decoded again next time.
        if (auto kept = PixelImage::CopyOf(loaded.pixels.View()))
            context->smallImages.emplace_back(file, CachedImage{std::move(*kept), loaded.hasAlpha});
    }
    return loaded;
}
