// Layers and the compositor. A screen draws into a layer's pixels and queues the layer; FlushLayers composes the
// layers that changed onto the back buffer, bottom to top, and sends the display only the rectangles of those whose
// pixels differ from what it shows. The back buffer is never cleared: a layer that is not dirty stays as it was last
// composed, and whatever a dirty layer leaves transparent shows what was composed there before.
#pragma once

#include <memory>

#include "core/support/Scoped.h"
#include "render/Pixels.h"

class GraphicsContext;

// What happens to a layer after a flush has composed it and sent its rectangle.
enum class LayerCallback : u8 {
    None,                           // It stays dirty, and is composed at every flush.
    ClearDirtyAfterBlit,            // It stays, and is composed again only when made dirty.
    FreeLayerAfterBlit,             // It is shown once: the compositor owns it, and frees it.
    UnlinkLayerAfterBlit,           // It is shown once and leaves the list; its owner keeps it.
    CaptureBackgroundAfterCompose,  // It photographs what lies under it, and becomes an opaque copy of that.
};

// One layer: a position on the virtual screen, pixels and how to lay them over the layers below. Its owner keeps it
// in a unique_ptr; destroying a queued layer takes it out of the list first.
class Layer : Pinned {
public:
    Layer() = default;
    ~Layer();

    // Dirty, with the key colour transparent, no layer alpha (229 when enabled), no per-pixel alpha, no smoothing.
    // Position, pixels and callback stay.
    void Reset();

    i32 x = 0;
    i32 y = 0;
    bool dirty = true;
    Composition composition;
    LayerCallback callback = LayerCallback::None;

    i32 Width() const { return Pixels().width; }
    i32 Height() const { return Pixels().height; }
    Rect Bounds() const { return {x, y, Width(), Height()}; }

    // The layer's own pixels; or pixels that stay someone else's, who keeps them alive while the layer is queued.
    void SetPixels(PixelImage pixels);
    void BorrowPixels(Surface pixels);
    PixelImage& OwnPixels() { return own_; }
    Surface Pixels() { return borrowed_.pixels ? borrowed_ : own_.View(); }
    ConstSurface Pixels() const { return const_cast<Layer*>(this)->Pixels(); }

    bool Queued() const { return context_ != nullptr; }

private:
    friend class GraphicsContext;
    friend class Compositor;
    friend void QueueLayer(Layer&);
    friend void UnlinkLayer(Layer&);

    PixelImage own_;
    Surface borrowed_;
    GraphicsContext* context_ = nullptr;  // Set while the layer is in that context's list.
};

// A new layer, as Layer::Reset leaves it; or, when `layer` exists already, that one reset.
EFI_STATUS CreateLayer(std::unique_ptr<Layer>& layer);

// Puts the layer on top of all others. A queued layer is moved there.
void QueueLayer(Layer& layer);
// The same for a layer that the compositor is to own; its callback should free or keep it, and freeing the graphics
// context frees it.
void QueueLayer(std::unique_ptr<Layer> layer);
void MoveLayerToTop(Layer& layer);
// Takes a queued layer out of the list; one that the compositor owns is freed.
void UnlinkLayer(Layer& layer);

// A layer with a copy of what the display shows in the rectangle now: queued and flushed later, it puts that back
// once. EFI_OUT_OF_RESOURCES when it cannot be allocated.
Result<std::unique_ptr<Layer>> CreateLayerFromScreen(const Rect& rect);

// Composes every dirty layer and shows what changed.
void FlushLayers();
// The same for the dirty layers that lie wholly inside `rect` (edges may touch); the others stay dirty.
void FlushLayersInRect(const Rect& rect);
// Composes one layer, dirty or not, and sends its rectangle at once.
void FlushSingleLayer(Layer& layer);
