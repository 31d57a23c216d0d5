// The one graphics state of the graphical screens: a virtual screen of at least 1024 x 768 pixels, its buffers, the
// compositor's layer list, the link through which the platform's pointer service draws the mouse pointer, the
// current fonts' sizes and layout table. One exists while a graphical screen is open.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/support/Scoped.h"
#include "platform/MousePointer.h"
#include "render/Layer.h"
#include "render/Pixels.h"
#include "uefi/GraphicsOutput.h"

struct LayoutTable;

// A theme image that the screen loads once and keeps while it is open.
struct CachedImage {
    PixelImage pixels;
    bool hasAlpha = false;
};

enum class ImageCacheSlot : u8 {
    EditField = 0,
    Button = 1,
    FocusedButton = 2,
    RowIcon = 3,
    ScrollBarFirst = 4,  // Up to ScrollBarFirst + 4.
    Count = 9,
};

// What a flush composed of one layer: where, how, and hashes of its pixels, one for each band of rows. The next flush
// composes again only where its layers differ from these.
struct ComposedLayer {
    static constexpr i32 BandHeight = 8;

    Rect bounds;
    Composition composition;
    std::vector<u64> bandHashes;

    bool SamePlace(const ComposedLayer& other) const
    {
        return bounds == other.bounds && composition == other.composition;
    }
    friend bool operator==(const ComposedLayer&, const ComposedLayer&) = default;
};

class GraphicsContext : Pinned {
public:
    // How a screen wants the display: the setup screen takes at least 1024 x 768 and pans a smaller display over it;
    // the boot picker takes the display as it is.
    enum class Shape : u8 {
        AtLeast1024x768,
        DisplaySize,
    };

    // Buffers zeroed. EFI_OUT_OF_RESOURCES when one cannot be allocated.
    static Result<std::unique_ptr<GraphicsContext>> Create(EfiGraphicsOutputProtocol& display, Shape shape);
    ~GraphicsContext();

    EfiGraphicsOutputProtocol& display;
    const i32 width;
    const i32 height;
    // What the compositor composed; the same with the pointer drawn in, which is what is sent; what the display shows.
    PixelImage backBuffer;
    PixelImage blitBuffer;
    PixelImage screenCopy;
    PointerScreenLink pointerLink{};

    u16 fontWidth = 0;
    u16 fontHeight = 0;
    u16 lineHeight = 0;
    u16 languageFontWidth = 0;
    u16 languageFontHeight = 0;
    std::array<CachedImage, usize(ImageCacheSlot::Count)> imageCache;
    // The small images of the firmware volumes that LoadImageOnce decoded while the screen is open.
    std::vector<std::pair<Guid, CachedImage>> smallImages;

    // When the display is smaller than the virtual screen it shows the window of it whose top-left is (panX, panY),
    // which jumps to the far side when the pointer comes near an edge of the view.
    bool panMode = false;
    u32 panX = 0;
    u32 panY = 0;
    const LayoutTable* layout = nullptr;

    // The layer shown under all others; a flush after it changed sends every layer.
    Layer* backgroundLayer = nullptr;
    // Over the background, the blur of the screen behind a popup: composed once as the popup opens, it holds no
    // pixels after that.
    Layer* backdropLayer = nullptr;
    u32 backdropPopupCount = 0;

    i32 ViewWidth() const { return viewWidth_; }
    i32 ViewHeight() const { return viewHeight_; }
    Rect Bounds() const { return {0, 0, width, height}; }
    const std::vector<Layer*>& Layers() const { return layers_; }
    // Whether a flush is sending rectangles now: a timer that draws leaves it to the next turn of the loop then.
    bool Flushing() const { return flushing_; }

    // The pointer service stops drawing: nothing more is read through the link.
    void ForgetPointerLink();

private:
    friend void QueueLayer(Layer&);
    friend void QueueLayer(std::unique_ptr<Layer>);
    friend void UnlinkLayer(Layer&);
    friend class Compositor;
    friend class Layer;

    GraphicsContext(EfiGraphicsOutputProtocol& display, i32 width, i32 height, i32 viewWidth, i32 viewHeight);
    // Takes the layer out of the list; a layer that goes away is forgotten as the background or backdrop too.
    void Forget(Layer& layer, bool destroyed = false);

    i32 viewWidth_;
    i32 viewHeight_;
    std::vector<Layer*> layers_;                 // Bottom first.
    std::vector<std::unique_ptr<Layer>> owned_;  // Layers queued for the compositor to free.
    usize flushedCount_ = 0;                     // The list's length at the last FlushLayers...
    usize rectFlushedCount_ = 0;                 // ...and at the last FlushLayersInRect.
    bool flushing_ = false;
    Rect spriteRect_;  // Where the pointer was drawn into the blit buffer last.
    // The dirty layers of the last FlushLayers, bottom first, while the back buffer holds nothing else; after any
    // other kind of flush the next one composes every dirty layer whole.
    std::vector<ComposedLayer> composed_;
    bool composedKnown_ = false;
};

// The context of the open screen, or null.
GraphicsContext* Graphics();

// The timer's tick in 100 ns units: about 1 ms while the pointer runs, the firmware's own otherwise.
inline constexpr u64 FastTimerTick = 9999;
inline constexpr u64 SlowTimerTick = 549183;

// The open screen's layout table; null without a screen, or on one that has none yet.
inline const LayoutTable* CurrentLayout()
{
    const GraphicsContext* context = Graphics();
    return context ? context->layout : nullptr;
}

// The display of the POST screen and of setup: the graphics output whose handle also carries a device path.
EfiGraphicsOutputProtocol* FindScreenDisplay();

// Creates the context for that display, or the POST screen's. EFI_NOT_READY without a display.
EFI_STATUS CreateGraphicsContext(GraphicsContext::Shape shape = GraphicsContext::Shape::AtLeast1024x768);
EFI_STATUS CreateGraphicsContext(EfiGraphicsOutputProtocol& display, GraphicsContext::Shape shape);
// Frees the context with its buffers and the layers that the compositor owns, and gives the firmware its slow timer
// tick back. Harmless when there is none.
void FreeGraphicsContext();
// At a new load of the image: a context that an earlier load left open lay in that load's memory, so it is dropped,
// not freed.
void ForgetGraphicsContext();

// An image of the firmware volumes, as LoadImageByGuid gives it. A small one (a button's face, a window's close
// button) is decoded once while the screen is open and copied after that, as windows load theirs each time they open.
Result<LoadedImage> LoadImageOnce(const Guid& file);
