#include "render/Layer.h"

#include <algorithm>
#include <cstring>

#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "render/GraphicsContext.h"

namespace {

enum class Phase : u8 {
    Composed,
    Blitted,
};

constexpr u32 PanMargin = 20;
constexpr u64 PointerPeriod = 250000;  // 25 ms, in 100 ns units.

}  // namespace

// The flush operations, which reach into the context's list.
class Compositor {
public:
    explicit Compositor(GraphicsContext& context) : context_(context) {}

    // Of every dirty layer, or of those inside `within`; each kind of flush remembers the list's length apart.
    void Flush(const Rect* within);
    void FlushOne(Layer& layer);

private:
    void Compose(Layer& layer);
    void RunCallback(Layer& layer, Phase phase);
    bool RectChanged(const Rect& rect) const;
    void CopyToScreenCopy(const Rect& rect);
    void RefreshBlitBuffer(const Rect& rect);
    void Send(const Rect& rect);
    bool UpdatePanFromPointer();

    // Around every sending of rectangles, the pointer service's own drawing is held off and the pointer is drawn
    // into the blit buffer instead, so that it is part of every rectangle and never flickers.
    bool PausePointerAndDrawSprite();
    void ResumePointerTimer(bool paused);

    GraphicsContext& context_;
};

Layer::~Layer()
{
    if (context_)
        context_->Forget(*this, true);
}

void Layer::Reset()
{
    dirty = true;
    composition = Composition{};
}

void Layer::SetPixels(PixelImage pixels)
{
    own_ = std::move(pixels);
    borrowed_ = {};
}

void Layer::BorrowPixels(Surface pixels)
{
    own_ = {};
    borrowed_ = pixels;
}

EFI_STATUS CreateLayer(std::unique_ptr<Layer>& layer)
{
    if (!layer)
        layer = TRY(TryMake<Layer>());
    layer->Reset();
    return EFI_SUCCESS;
}

void QueueLayer(Layer& layer)
{
    GraphicsContext* context = Graphics();
    if (!context)
        return;
    if (layer.context_)
        layer.context_->Forget(layer);
    context->layers_.push_back(&layer);
    layer.context_ = context;
}

void QueueLayer(std::unique_ptr<Layer> layer)
{
    GraphicsContext* context = Graphics();
    if (!context || !layer)
        return;
    QueueLayer(*layer);
    context->owned_.push_back(std::move(layer));
}

void MoveLayerToTop(Layer& layer)
{
    QueueLayer(layer);
}

void UnlinkLayer(Layer& layer)
{
    GraphicsContext* context = layer.context_;
    if (!context)
        return;
    context->Forget(layer);
    // A layer that the compositor owns has no one else to free it.
    const auto owned = std::ranges::find_if(context->owned_, [&](const auto& held) { return held.get() == &layer; });
    if (owned != context->owned_.end())
        context->owned_.erase(owned);
}

Result<std::unique_ptr<Layer>> CreateLayerFromScreen(const Rect& rect)
{
    GraphicsContext* context = Graphics();
    if (!context)
        return Error(EFI_NOT_READY);
    std::unique_ptr<Layer> layer;
    TRY(CreateLayer(layer));
    auto pixels = TRY(PixelImage::Allocate(rect.width, rect.height, 0));
    GetBufferRect(context->screenCopy.View(), rect.x, rect.y, pixels.View());
    layer->x = rect.x;
    layer->y = rect.y;
    layer->SetPixels(std::move(pixels));
    layer->composition.keyEnabled = false;
    layer->callback = LayerCallback::FreeLayerAfterBlit;
    return layer;
}

void FlushLayers()
{
    if (GraphicsContext* context = Graphics())
        Compositor(*context).Flush(nullptr);
}

void FlushLayersInRect(const Rect& rect)
{
    if (GraphicsContext* context = Graphics())
        Compositor(*context).Flush(&rect);
}

void FlushSingleLayer(Layer& layer)
{
    if (GraphicsContext* context = Graphics())
        Compositor(*context).FlushOne(layer);
}

void Compositor::Flush(const Rect* within)
{
    usize& rememberedCount = within ? context_.rectFlushedCount_ : context_.flushedCount_;
    // Timers that draw (a GIF's frames, a timed box) wait until the buffers and the display agree again.
    const RaisedTpl guard(Tpl::Notify);
    const ScopedValue flushing(context_.flushing_, true);
    const bool panned = context_.panMode && UpdatePanFromPointer();
    std::vector<Layer*>& layers = context_.layers_;
    const auto takesPart = [within](const Layer& layer) {
        return layer.dirty && (!within || within->Contains(layer.Bounds()));
    };
    // Bottom to top, onto what earlier flushes composed.
    for (Layer* layer : layers) {
        if (takesPart(*layer)) {
            Compose(*layer);
            RunCallback(*layer, Phase::Composed);
        }
    }
    // A layer that came or went may have uncovered anything, so then every layer is sent, bottom first.
    const bool background = context_.backgroundLayer && context_.backgroundLayer->dirty;
    const bool full = background || layers.size() != rememberedCount;
    rememberedCount = layers.size();
    for (Layer* layer : layers) {
        if (takesPart(*layer))
            RefreshBlitBuffer(layer->Bounds());
    }
    const bool paused = PausePointerAndDrawSprite();
    const auto blit = [&](Layer& layer) {
        const Rect rect = layer.Bounds().Intersect(context_.Bounds());
        if (!rect.Empty() && RectChanged(rect)) {
            CopyToScreenCopy(rect);
            Send(rect);
        }
        RunCallback(layer, Phase::Blitted);
    };
    if (full) {
        for (usize i = 0; i < layers.size();) {
            Layer* layer = layers[i];
            if (takesPart(*layer))
                blit(*layer);
            // The callback may have taken the layer out of the list.
            if (i < layers.size() && layers[i] == layer)
                ++i;
        }
    } else {
        for (usize i = layers.size(); i-- > 0;) {
            if (i < layers.size() && takesPart(*layers[i]))
                blit(*layers[i]);
        }
    }
    // The view moved: it shows another part of what is composed, all of which goes to the display.
    if (panned) {
        CopyToScreenCopy(context_.Bounds());
        Send(context_.Bounds());
    }
    ResumePointerTimer(paused);
}

void Compositor::FlushOne(Layer& layer)
{
    const RaisedTpl guard(Tpl::Notify);
    const ScopedValue flushing(context_.flushing_, true);
    Compose(layer);
    RunCallback(layer, Phase::Composed);
    const Rect rect = layer.Bounds().Intersect(context_.Bounds());
    RefreshBlitBuffer(rect);
    const bool paused = PausePointerAndDrawSprite();
    // The screen copy follows, so that the pointer service restores what the display really shows.
    CopyToScreenCopy(rect);
    Send(rect);
    RunCallback(layer, Phase::Blitted);
    ResumePointerTimer(paused);
}

void Compositor::Compose(Layer& layer)
{
    ComposeImage(layer.Pixels(), layer.composition, context_.backBuffer.View(), layer.x, layer.y);
}

void Compositor::RunCallback(Layer& layer, Phase phase)
{
    switch (layer.callback) {
    case LayerCallback::None:
        return;
    case LayerCallback::ClearDirtyAfterBlit:
        if (phase == Phase::Blitted)
            layer.dirty = false;
        return;
    case LayerCallback::FreeLayerAfterBlit:
        if (phase == Phase::Blitted) {
            // Kept in a unique_ptr of someone else's, the layer stays, without its pixels.
            layer.dirty = false;
            layer.SetPixels({});
            UnlinkLayer(layer);
        }
        return;
    case LayerCallback::UnlinkLayerAfterBlit:
        if (phase == Phase::Blitted)
            UnlinkLayer(layer);
        return;
    case LayerCallback::CaptureBackgroundAfterCompose:
        if (phase == Phase::Composed) {
            GetBufferRect(context_.backBuffer.View(), layer.x, layer.y, layer.Pixels());
        } else {
            layer.dirty = false;
            layer.composition.alphaEnabled = false;
            layer.composition.keyEnabled = false;
        }
        return;
    }
}

bool Compositor::RectChanged(const Rect& rect) const
{
    const ConstSurface back = context_.backBuffer.View();
    const ConstSurface shown = context_.screenCopy.View();
    for (i32 row = rect.y; row < rect.y + rect.height; ++row) {
        if (std::memcmp(&back.At(rect.x, row), &shown.At(rect.x, row), usize(rect.width) * sizeof(u32)) != 0)
            return true;
    }
    return false;
}

void Compositor::CopyToScreenCopy(const Rect& rect)
{
    const Rect inside = rect.Intersect(context_.Bounds());
    PutBufferRect(context_.backBuffer.View().Sub(inside), context_.screenCopy.View(), inside.x, inside.y);
}

void Compositor::RefreshBlitBuffer(const Rect& rect)
{
    const Rect inside = rect.Intersect(context_.Bounds());
    PutBufferRect(context_.backBuffer.View().Sub(inside), context_.blitBuffer.View(), inside.x, inside.y);
}

void Compositor::Send(const Rect& area)
{
    Rect rect = area.Intersect(context_.Bounds());
    i32 toX = rect.x;
    i32 toY = rect.y;
    if (context_.panMode) {
        const Rect view{i32(context_.panX), i32(context_.panY), context_.ViewWidth(), context_.ViewHeight()};
        rect = rect.Intersect(view);
        toX = rect.x - view.x;
        toY = rect.y - view.y;
    }
    if (rect.Empty())
        return;
    EfiGraphicsOutputProtocol& display = context_.display;
    auto* pixels = reinterpret_cast<EfiGraphicsOutputBltPixel*>(context_.blitBuffer.Pixels().data());
    // A display that refuses shows the old picture until the next change; there is no one to tell.
    static_cast<void>(display.Blt(&display, pixels, BltOperation::BufferToVideo, usize(rect.x), usize(rect.y),
                                  usize(toX), usize(toY), usize(rect.width), usize(rect.height),
                                  usize(context_.width) * sizeof(u32)));
}

bool Compositor::UpdatePanFromPointer()
{
    const PointerScreenLink& link = context_.pointerLink;
    if (!link.Filled())
        return false;
    const auto follow = [](u32 position, u32& pan, i32 view, i32 screen) {
        const u32 viewSize = u32(view);
        if (position > viewSize + pan - PanMargin)
            pan = u32(screen) - viewSize;
        else if (position < pan + PanMargin)
            pan = 0;
    };
    const u32 panX = context_.panX;
    const u32 panY = context_.panY;
    follow(*link.x, context_.panX, context_.ViewWidth(), context_.width);
    follow(*link.y, context_.panY, context_.ViewHeight(), context_.height);
    return panX != context_.panX || panY != context_.panY;
}

bool Compositor::PausePointerAndDrawSprite()
{
    PointerScreenLink& link = context_.pointerLink;
    if (!link.Filled())
        return false;
    bool paused = false;
    if (link.paused != 1) {
        link.paused = 1;
        if (link.timer)
            BootServices().SetTimer(link.timer, TimerType::Cancel, 0);
        paused = true;
    }
    if (!link.sprite)
        return paused;
    const ConstSurface sprite = ConstSurface::Packed(link.sprite, link.spriteWidth, link.spriteHeight);
    const Rect at{i32(std::min<u32>(*link.x, 0x7FFFFFFF)), i32(std::min<u32>(*link.y, 0x7FFFFFFF)), sprite.width,
                  sprite.height};
    // Where the sprite was drawn last, the blit buffer gets the composed pixels back first.
    RefreshBlitBuffer(context_.spriteRect_);
    context_.spriteRect_ = at.Intersect(context_.Bounds());
    ComposeImage(sprite, Composition{}, context_.blitBuffer.View(), at.x, at.y);
    return paused;
}

void Compositor::ResumePointerTimer(bool paused)
{
    PointerScreenLink& link = context_.pointerLink;
    if (!paused)
        return;
    if (link.timer)
        BootServices().SetTimer(link.timer, TimerType::Periodic, PointerPeriod);
    link.paused = 0;
}
