#include "render/Layer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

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

// Disjoint rectangles of the screen: where a flush composes again. A rectangle that is added keeps only its part
// that is not in the region yet, so that no pixel is composed twice.
class Region {
public:
    void Add(const Rect& rect)
    {
        std::vector<Rect> pieces;
        if (!rect.Empty())
            pieces.push_back(rect);
        for (const Rect& held : rects_) {
            if (pieces.empty())
                return;
            std::vector<Rect> outside;
            for (const Rect& piece : pieces)
                Subtract(piece, held, outside);
            pieces = std::move(outside);
        }
        rects_.insert(rects_.end(), pieces.begin(), pieces.end());
    }

    void Remove(const Rect& rect)
    {
        std::vector<Rect> outside;
        for (const Rect& piece : rects_)
            Subtract(piece, rect, outside);
        rects_ = std::move(outside);
    }

    std::span<const Rect> Rects() const { return rects_; }

private:
    // The parts of `piece` outside `hole`: the bands above and below it, and beside it between them.
    static void Subtract(const Rect& piece, const Rect& hole, std::vector<Rect>& outside)
    {
        const Rect overlap = piece.Intersect(hole);
        if (overlap.Empty()) {
            outside.push_back(piece);
            return;
        }
        if (overlap.y > piece.y)
            outside.push_back({piece.x, piece.y, piece.width, overlap.y - piece.y});
        if (overlap.Bottom() < piece.Bottom())
            outside.push_back({piece.x, i32(overlap.Bottom()), piece.width, i32(piece.Bottom() - overlap.Bottom())});
        if (overlap.x > piece.x)
            outside.push_back({piece.x, overlap.y, overlap.x - piece.x, overlap.height});
        if (overlap.Right() < piece.Right())
            outside.push_back({i32(overlap.Right()), overlap.y, i32(piece.Right() - overlap.Right()), overlap.height});
    }

    std::vector<Rect> rects_;
};

// A hash of each band of rows of the pixels: 16 bytes at a time, multiplied into a 128-bit product that is folded
// back, in four lanes of their own.
std::vector<u64> HashBands(ConstSurface pixels)
{
    constexpr u64 Keys[4] = {0xA0761D6478BD642F, 0xE7037ED1A0B428DB, 0x8EBC6AF09C88C6E3, 0x589965CC75374CC3};
    const auto fold = [](u64 a, u64 b) {
        const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        return u64(product) ^ u64(product >> 64);
    };
    std::vector<u64> bands;
    for (i32 top = 0; top < pixels.height; top += ComposedLayer::BandHeight) {
        u64 lanes[4] = {u64(pixels.width) ^ Keys[0], u64(top) ^ Keys[1], Keys[2], Keys[3]};
        for (i32 row = top; row < std::min(top + ComposedLayer::BandHeight, pixels.height); ++row) {
            const u32* line = pixels.Row(row);
            i32 column = 0;
            for (; column + 16 <= pixels.width; column += 16) {
                for (usize lane = 0; lane < 4; ++lane) {
                    u64 words[2];
                    std::memcpy(words, line + column + 4 * lane, sizeof(words));
                    // The lane is kept beside the product, which a factor of zero would empty.
                    lanes[lane] = fold(words[0] ^ Keys[lane], words[1] ^ lanes[lane]) ^ std::rotl(lanes[lane], 23);
                }
            }
            for (; column < pixels.width; ++column)
                lanes[0] = fold(line[column] ^ Keys[0], lanes[0] ^ Keys[1]) ^ std::rotl(lanes[0], 23);
        }
        bands.push_back(fold(fold(lanes[0], lanes[1]) ^ Keys[2], fold(lanes[2], lanes[3]) ^ Keys[3]));
    }
    return bands;
}

ComposedLayer PictureOf(const Layer& layer)
{
    return {layer.Bounds(), layer.composition, HashBands(layer.Pixels())};
}

// Composing the layer once more over what it composed before changes nothing, whatever lies under it.
bool SetsPixels(const Composition& how)
{
    return !how.perPixelAlpha && !how.smoothEdges && (!how.alphaEnabled || how.alpha == 0 || how.alpha >= 255);
}

// Every pixel of the layer hides what lies under it.
bool Opaque(const Composition& how)
{
    return SetsPixels(how) && !how.keyEnabled && !(how.alphaEnabled && how.alpha == 0);
}

// The bands of rows in which two pictures of one place differ.
void MarkChangedBands(const ComposedLayer& now, const ComposedLayer& before, Region& damage)
{
    for (usize band = 0; band < now.bandHashes.size(); ++band) {
        if (band >= before.bandHashes.size() || now.bandHashes[band] != before.bandHashes[band]) {
            const i32 top = now.bounds.y + i32(band) * ComposedLayer::BandHeight;
            damage.Add({now.bounds.x, top, now.bounds.width,
                        std::min(ComposedLayer::BandHeight, i32(now.bounds.Bottom()) - top)});
        }
    }
}

// Where the layers composed now may differ from what the back buffer holds: where a layer differs from the last
// flush's (in pixels, place or blending), came, went, or changed places with another; and wherever a layer blends
// with what lies under it outside the opaque layers below it, as blending twice differs from blending once.
void MarkChanges(std::span<const ComposedLayer> now, std::span<const ComposedLayer> before, Region& damage)
{
    usize next = 0;  // The first of the layers before that no layer of now has been matched with.
    for (const ComposedLayer& picture : now) {
        usize found = next;
        while (found < before.size() && before[found] != picture)
            ++found;
        // A layer drawn anew in the same place differs from its earlier picture only in some of its bands.
        if (found == before.size()) {
            found = next;
            while (found < before.size() && !before[found].SamePlace(picture))
                ++found;
            if (found == before.size()) {
                damage.Add(picture.bounds);
                continue;
            }
            MarkChangedBands(picture, before[found], damage);
        }
        for (usize passed = next; passed < found; ++passed)
            damage.Add(before[passed].bounds);
        next = found + 1;
    }
    for (usize passed = next; passed < before.size(); ++passed)
        damage.Add(before[passed].bounds);
    for (usize i = 0; i < now.size(); ++i) {
        if (SetsPixels(now[i].composition))
            continue;
        Region uncovered;
        uncovered.Add(now[i].bounds);
        for (usize below = 0; below < i; ++below) {
            if (Opaque(now[below].composition))
                uncovered.Remove(now[below].bounds);
        }
        for (const Rect& piece : uncovered.Rects())
            damage.Add(piece);
    }
}

}  // namespace

// The flush operations, which reach into the context's list.
class Compositor {
public:
    explicit Compositor(GraphicsContext& context) : context_(context) {}

    // Of every dirty layer, or of those inside `within`; each kind of flush remembers the list's length apart.
    void Flush(const Rect* within);
    void FlushOne(Layer& layer);

private:
    // Composes the part of the layer inside `clip`.
    void Compose(Layer& layer, const Rect& clip);
    // `damage`, when given, is where the layer was composed; outside it the back buffer is as before.
    void RunCallback(Layer& layer, Phase phase, const Region* damage = nullptr);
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
    PixelImage pixels;
    if (context->Bounds().Contains(rect)) {
        pixels = TRY(PixelImage::CopyOf(context->screenCopy.View().Sub(rect)));
    } else {
        // What lies outside the screen stays black.
        pixels = TRY(PixelImage::Allocate(rect.width, rect.height, 0));
        GetBufferRect(context->screenCopy.View(), rect.x, rect.y, pixels.View());
    }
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
    // A dirty layer that looks as it did at the last flush, over layers that did too, would compose to the same
    // pixels: only where something differs is anything composed. The back buffer and the on-screen copy then
    // differ only there too, so that is all that needs comparing.
    const bool known = !within && context_.composedKnown_;
    std::vector<ComposedLayer> pictures;
    std::vector<Layer*> taking;
    for (Layer* layer : layers) {
        if (takesPart(*layer)) {
            taking.push_back(layer);
            if (!within)
                pictures.push_back(PictureOf(*layer));
        }
    }
    Region damage;
    if (known)
        MarkChanges(pictures, context_.composed_, damage);
    const auto clipped = [&](const Rect& rect, auto&& each) {
        for (const Rect& piece : damage.Rects()) {
            if (const Rect part = rect.Intersect(piece).Intersect(context_.Bounds()); !part.Empty())
                each(part);
        }
    };
    // Bottom to top, onto what earlier flushes composed.
    for (usize i = 0; i < taking.size(); ++i) {
        Layer& layer = *taking[i];
        if (known)
            clipped(layer.Bounds(), [&](const Rect& part) { Compose(layer, part); });
        else
            Compose(layer, layer.Bounds());
        RunCallback(layer, Phase::Composed, known ? &damage : nullptr);
        // A snapshot's pixels are what it took.
        if (!within && layer.callback == LayerCallback::CaptureBackgroundAfterCompose)
            pictures[i] = PictureOf(layer);
    }
    context_.composedKnown_ = !within;
    context_.composed_ = std::move(pictures);
    // A layer that came or went may have uncovered anything, so then every layer is sent, bottom first.
    const bool background = context_.backgroundLayer && context_.backgroundLayer->dirty;
    const bool full = background || layers.size() != rememberedCount;
    rememberedCount = layers.size();
    if (known) {
        // Only where a layer was composed did the back buffer change.
        Region composed;
        for (Layer* layer : taking)
            clipped(layer->Bounds(), [&](const Rect& part) { composed.Add(part); });
        for (const Rect& piece : composed.Rects())
            RefreshBlitBuffer(piece);
    } else {
        for (Layer* layer : taking)
            RefreshBlitBuffer(layer->Bounds());
    }
    const bool paused = PausePointerAndDrawSprite();
    // What changed goes to the display. After a new background the display may show anything (the text console may
    // have been cleared under the compositor, which the on-screen copy does not know), so then all of it goes, as
    // after a move of the view.
    const bool everything = panned || background;
    const bool piecewise = known && !background;
    const auto send = [&](const Rect& rect) {
        if (RectChanged(rect)) {
            CopyToScreenCopy(rect);
            Send(rect);
        }
    };
    // Layers that are shown once give their memory back after the last rectangle has gone to the display: under
    // emulation a free of the firmware's pool can cost more than a blit, and the redraw that follows a key frees a
    // hundred of them.
    std::vector<Layer*> shownOnce;
    const auto blit = [&](Layer& layer) {
        const Rect rect = layer.Bounds().Intersect(context_.Bounds());
        if (everything) {
            // Sent below, with the rest of the screen.
        } else if (piecewise) {
            clipped(rect, send);
        } else if (!rect.Empty()) {
            bool any = !known;
            if (known)
                clipped(rect, [&](const Rect& part) { any = any || RectChanged(part); });
            if (any)
                send(rect);
        }
        if (layer.callback == LayerCallback::FreeLayerAfterBlit)
            shownOnce.push_back(&layer);
        else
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
    if (everything) {
        CopyToScreenCopy(context_.Bounds());
        Send(context_.Bounds());
    }
    for (Layer* layer : shownOnce)
        RunCallback(*layer, Phase::Blitted);
    ResumePointerTimer(paused);
}

void Compositor::FlushOne(Layer& layer)
{
    const RaisedTpl guard(Tpl::Notify);
    const ScopedValue flushing(context_.flushing_, true);
    Compose(layer, layer.Bounds());
    RunCallback(layer, Phase::Composed);
    context_.composedKnown_ = false;
    const Rect rect = layer.Bounds().Intersect(context_.Bounds());
    RefreshBlitBuffer(rect);
    const bool paused = PausePointerAndDrawSprite();
    // The screen copy follows, so that the pointer service restores what the display really shows.
    CopyToScreenCopy(rect);
    Send(rect);
    RunCallback(layer, Phase::Blitted);
    ResumePointerTimer(paused);
}

void Compositor::Compose(Layer& layer, const Rect& clip)
{
    // The part of the buffer under the clip, with the layer placed as it lies on the whole of it.
    const Rect inside = clip.Intersect(context_.Bounds());
    if (inside.Empty())
        return;
    ComposeImage(layer.Pixels(), layer.composition, context_.backBuffer.View().Sub(inside), layer.x - inside.x,
                 layer.y - inside.y);
}

void Compositor::RunCallback(Layer& layer, Phase phase, const Region* damage)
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
        if (phase == Phase::Composed && !damage) {
            GetBufferRect(context_.backBuffer.View(), layer.x, layer.y, layer.Pixels());
        } else if (phase == Phase::Composed) {
            // Outside what was composed the back buffer may hold what lies above the layer, which it must not take.
            const Surface pixels = layer.Pixels();
            for (const Rect& piece : damage->Rects()) {
                const Rect part = piece.Intersect(layer.Bounds());
                if (!part.Empty())
                    GetBufferRect(context_.backBuffer.View(), part.x, part.y,
                                  pixels.Sub({part.x - layer.x, part.y - layer.y, part.width, part.height}));
            }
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
    const Rect at{i32(std::min<u32>(*link.x, std::numeric_limits<i32>::max())),
                  i32(std::min<u32>(*link.y, std::numeric_limits<i32>::max())), sprite.width, sprite.height};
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
