#include "ui/widgets/ScrollBar.h"

#include <algorithm>

#include "ActionCode.h"
#include "render/GraphicsContext.h"
#include "render/layout/LayoutTable.h"
#include "ui/ActionObject.h"

namespace {

// The images that every scroll bar of the screen shares, in the graphics context's cache from ScrollBarFirst on.
enum class SharedImage : u8 {
    Track = 0,
    Thumb = 1,
    HighlightedThumb = 2,
    ThumbTopCap = 3,
    ThumbBottomCap = 4,
};

// Without a theme the arrows are drawn glyphs in a square of this size.
constexpr u16 PlainArrowSize = 12;

const CachedImage* Shared(SharedImage image)
{
    GraphicsContext* context = Graphics();
    if (!context)
        return nullptr;
    return &context->imageCache[usize(ImageCacheSlot::ScrollBarFirst) + usize(image)];
}

void LoadSharedImages(const LayoutImages& images)
{
    GraphicsContext* context = Graphics();
    CachedImage& first = context->imageCache[usize(ImageCacheSlot::ScrollBarFirst)];
    if (!first.pixels.Empty())
        return;
    const std::array files = {images.scrollTrack, images.scrollThumb, images.scrollThumbFocused,
                              images.scrollThumbTopCap, images.scrollThumbBottomCap};
    for (usize k = 0; k < files.size(); ++k) {
        // An image that cannot be read stays empty, and its part of the bar is not drawn.
        LoadedImage loaded = LoadImageByGuid(files[k]).value_or(LoadedImage{});
        CachedImage& slot = context->imageCache[usize(ImageCacheSlot::ScrollBarFirst) + k];
        slot.pixels = std::move(loaded.pixels);
        slot.hasAlpha = loaded.hasAlpha;
    }
}

// Repeats the tile's rows down the surface from `startRow` of the surface, for `rows` rows.
void TileRows(const CachedImage& tile, Surface surface, i32 startRow, i32 rows)
{
    const ConstSurface source = tile.pixels.View();
    if (source.Empty())
        return;
    for (i32 row = 0; row < rows; ++row) {
        const i32 target = startRow + row;
        if (target < 0 || target >= surface.height)
            continue;
        const u32* from = source.Row(row % source.height);
        std::copy_n(from, std::min(source.width, surface.width), surface.Row(target));
    }
}

std::unique_ptr<Layer> NewStripLayer(i32 x, i32 y, i32 width, i32 height, bool hasAlpha)
{
    std::unique_ptr<Layer> layer;
    if (Failed(CreateLayer(layer)))
        return nullptr;
    auto pixels = PixelImage::Allocate(width, height);
    if (!pixels)
        return nullptr;
    layer->SetPixels(std::move(*pixels));
    layer->x = x;
    layer->y = y;
    layer->callback = LayerCallback::FreeLayerAfterBlit;
    layer->composition.perPixelAlpha = hasAlpha;
    if (hasAlpha)
        layer->composition.keyEnabled = false;
    return layer;
}

}  // namespace

u16 PopupScrollBarWidth()
{
    const GraphicsContext* context = Graphics();
    return context && context->layout ? context->layout->popup.scrollBarWidth : 25;
}

Result<std::unique_ptr<ScrollBarControl>> ScrollBarControl::Create()
{
    std::unique_ptr<ScrollBarControl> bar(new (std::nothrow) ScrollBarControl());
    if (!bar)
        return Error(EFI_OUT_OF_RESOURCES);
    bar->up_ = TRY(TryMake<ButtonControl>());
    bar->down_ = TRY(TryMake<ButtonControl>());
    return bar;
}

ScrollBarControl::~ScrollBarControl() = default;

i32 ScrollBarControl::TileWidth() const
{
    const CachedImage* track = Shared(SharedImage::Track);
    if (track && !track->pixels.Empty())
        return track->pixels.Width();
    return std::max(up_->width, down_->width);
}

EFI_STATUS ScrollBarControl::Initialize(const SetupControlRecord* record)
{
    TRY(ControlBase::Initialize(record));
    const GraphicsContext* context = Graphics();
    const LayoutTable* layout = context ? context->layout : nullptr;
    EFI_STATUS status = EFI_SUCCESS;
    for (ButtonControl* arrow : {up_.get(), down_.get()}) {
        status = arrow->Initialize(nullptr);
        if (Failed(status))
            continue;
        const bool isUp = arrow == up_.get();
        if (layout) {
            const std::array files = isUp ? std::array{layout->images.scrollUp, layout->images.scrollUpFocused}
                                          : std::array{layout->images.scrollDown, layout->images.scrollDownFocused};
            arrow->SetImage(ButtonImageMode::TwoStates, files);
        } else {
            arrow->SetImage(isUp ? ButtonImageMode::UpArrow : ButtonImageMode::DownArrow);
            arrow->SetDimensions(PlainArrowSize, PlainArrowSize);
        }
        const ScrollCode code = isUp ? ScrollCode::ArrowUp : ScrollCode::ArrowDown;
        arrow->SetCallback([this, code](ButtonControl&, ActionObject&) { Report(code); });
    }
    dragging_ = false;
    pointerOverThumb_ = false;
    if (layout)
        LoadSharedImages(layout->images);
    arrowHeight_ = down_->height;
    const CachedImage* thumb = Shared(SharedImage::Thumb);
    thumbWidth_ = thumb ? thumb->pixels.Width() : 0;
    return status;
}

void ScrollBarControl::PlaceTrack()
{
    trackTop_ = i16(y + arrowHeight_);
    trackLength_ = u16(std::max(0, i32(height) - 2 * i32(arrowHeight_)));
    trackBottom_ = i16(trackTop_ + trackLength_ - 1);
}

void ScrollBarControl::PlaceDownButton()
{
    down_->SetPosition(u16(x + (TileWidth() - down_->width) / 2), u16(y + height - arrowHeight_));
}

EFI_STATUS ScrollBarControl::SetPosition(u16 newX, u16 newY)
{
    const i32 tileWidth = TileWidth();
    up_->SetPosition(u16(newX + (tileWidth - up_->width) / 2), newY);
    TRY(ControlBase::SetPosition(newX, newY));
    if (height != 0)
        PlaceDownButton();
    thumbX_ = newX + (tileWidth - thumbWidth_) / 2;
    if (arrowHeight_ != 0)
        PlaceTrack();
    return EFI_SUCCESS;
}

EFI_STATUS ScrollBarControl::SetDimensions(u16 newWidth, u16 newHeight)
{
    TRY(ControlBase::SetDimensions(newWidth, newHeight));
    const CachedImage* thumb = Shared(SharedImage::Thumb);
    thumbWidth_ = thumb ? thumb->pixels.Width() : 0;
    trackLength_ = u16(std::max(0, i32(newHeight) - 2 * i32(arrowHeight_)));
    if (x != 0) {
        PlaceDownButton();
        PlaceTrack();
    }
    return EFI_SUCCESS;
}

EFI_STATUS ScrollBarControl::SetFocus(bool on)
{
    return StoreFocus(on);
}

void ScrollBarControl::UpdateThumb()
{
    // The owner's numbers are kept inside 0..total, and total above 0, so that no list leaves the thumb without a
    // size or outside its track.
    const i32 rows = std::max<i32>(total, 1);
    const i32 first = std::clamp<i32>(firstVisible, 0, rows - 1);
    const i32 last = std::clamp<i32>(lastVisible, first, rows - 1);
    const i32 length = trackLength_;
    thumbHeight_ = (last - first + 1) * length / rows;
    thumbY_ = first * length / rows + trackTop_;
}

EFI_STATUS ScrollBarControl::Draw()
{
    UpdateThumb();
    static_cast<void>(up_->Draw());
    static_cast<void>(down_->Draw());

    const CachedImage* track = Shared(SharedImage::Track);
    if (track && !track->pixels.Empty() && trackLength_ > 0) {
        if (auto layer = NewStripLayer(x, up_->y + up_->height, track->pixels.Width(), trackLength_, track->hasAlpha)) {
            TileRows(*track, layer->Pixels(), 0, trackLength_);
            QueueLayer(std::move(layer));
        }
    }

    const CachedImage* thumb = Shared(pointerOverThumb_ ? SharedImage::HighlightedThumb : SharedImage::Thumb);
    if (!thumb || thumb->pixels.Empty() || thumbHeight_ <= 0)
        return EFI_SUCCESS;
    if (!pointerOverThumb_) {
        if (auto layer = NewStripLayer(thumbX_, thumbY_, thumb->pixels.Width(), thumbHeight_, thumb->hasAlpha)) {
            TileRows(*thumb, layer->Pixels(), 0, thumbHeight_);
            QueueLayer(std::move(layer));
        }
        return EFI_SUCCESS;
    }
    // The highlighted thumb has caps that reach past its ends.
    const CachedImage* top = Shared(SharedImage::ThumbTopCap);
    const CachedImage* bottom = Shared(SharedImage::ThumbBottomCap);
    const i32 topHeight = top->pixels.Height();
    const i32 bottomHeight = bottom->pixels.Height();
    const i32 middle = std::max(0, thumbHeight_ - 4);
    const i32 rows = topHeight + middle + bottomHeight;
    if (auto layer = NewStripLayer(thumbX_, thumbY_ - topHeight + 2, thumb->pixels.Width(), rows, thumb->hasAlpha)) {
        Surface pixels = layer->Pixels();
        PutBufferRect(top->pixels.View(), pixels, 0, 0);
        TileRows(*thumb, pixels, topHeight, middle);
        PutBufferRect(bottom->pixels.View(), pixels, 0, topHeight + middle);
        QueueLayer(std::move(layer));
    }
    return EFI_SUCCESS;
}

void ScrollBarControl::Report(ScrollCode code, u16 value)
{
    if (!report_)
        return;
    // The owner may rebuild what holds the bar: the call goes through a copy, and the bar is not touched after it.
    ReportCallback report = report_;
    report(*this, ScrollReport{code, value});
}

EFI_STATUS ScrollBarControl::HandleAction(ActionObject& action)
{
    EFI_STATUS result = up_->HandleAction(action);
    if (!Failed(result))
        return result;
    result = down_->HandleAction(action);
    if (!Failed(result))
        return result;
    pointerOverThumb_ = false;
    if (action.kind != ActionKind::Pointer)
        return result;

    const ActionCode code = action.Code();
    const i32 px = i32(action.pointer.x);
    const i32 py = i32(action.pointer.y);
    if (Thumb().Contains(px, py)) {
        pointerOverThumb_ = true;
        result = EFI_SUCCESS;
    }
    i32 pointerY = py;
    std::optional<ScrollReport> report;
    if (code == ActionCode::ButtonHeld) {
        if (!dragging_) {
            if (pointerOverThumb_) {
                dragging_ = true;
                grabOffset_ = py - thumbY_;
            }
        } else {
            if (pointerY <= trackTop_)
                pointerY = trackTop_ + 1;
            else if (pointerY >= trackBottom_)
                pointerY = trackBottom_ - 1;
            pointerOverThumb_ = true;
            const i32 lastTop = trackBottom_ - thumbHeight_ + grabOffset_;
            if (pointerY > lastPointerY_) {
                ScrollCode scroll = ScrollCode::Down;
                if (pointerY - grabOffset_ <= trackTop_) {
                    pointerY = grabOffset_ + trackTop_;
                    scroll = ScrollCode::AtEnd;
                }
                i32 value = pointerY - grabOffset_ + thumbHeight_ - trackTop_;
                if (pointerY > lastTop) {
                    value = trackBottom_ - trackTop_ - 1;
                    scroll = ScrollCode::AtEnd;
                }
                report = ScrollReport{scroll, u16(std::max(0, value))};
            } else if (pointerY < lastPointerY_) {
                ScrollCode scroll = ScrollCode::Up;
                pointerY = std::max(pointerY, grabOffset_ + trackTop_);
                i32 value = pointerY - grabOffset_ - trackTop_;
                if (pointerY >= lastTop) {
                    value = trackBottom_ - trackTop_ - 1;
                    scroll = ScrollCode::AtEnd;
                }
                report = ScrollReport{scroll, u16(std::max(0, value))};
            }
            result = EFI_SUCCESS;
        }
    } else {
        dragging_ = false;
        if (code == ActionCode::Click) {
            const bool acrossBar = px >= x && px < i32(x) + width;
            const i32 thumbEnd = thumbY_ + thumbHeight_;
            if (thumbY_ > trackTop_ && acrossBar && py >= trackTop_ && py < thumbY_)
                report = ScrollReport{ScrollCode::Up, u16(py - trackTop_)};
            else if (trackBottom_ > thumbEnd && acrossBar && py >= thumbEnd && py < trackBottom_)
                report = ScrollReport{ScrollCode::Down, u16(py - trackTop_)};
            if (report)
                result = EFI_SUCCESS;
        }
    }
    lastPointerY_ = pointerY;
    if (report)
        Report(report->code, report->value);
    return result;
}
