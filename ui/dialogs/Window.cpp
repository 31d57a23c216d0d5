#include "ui/dialogs/Window.h"

#include <array>

#include "render/EasyModeLink.h"
#include "render/Frames.h"
#include "render/GraphicsContext.h"
#include "render/GraphicsScreen.h"
#include "render/Shapes.h"
#include "render/layout/LayoutTable.h"
#include "render/text/TextRendering.h"
#include "ui/widgets/Button.h"

namespace {

struct WindowColours {
    u32 tint;
    u32 border;
    u32 panel;
    u32 title;
};

constexpr WindowColours AdvancedModeColours{.tint = 0x03545C, .border = 0x012928, .panel = 0x012928, .title = 0xFFFFFF};
constexpr WindowColours EasyModeColours{.tint = 0x2E2A21, .border = 0x120E0C, .panel = 0x120E0C, .title = 0xFAFAFA};

// The tint is laid over the blurred body at this alpha of 255.
constexpr u32 TintAlpha = 204;
// The title's distance from the layer's top without margins, and what the centring leaves for the close button.
constexpr i32 TitleTop = 8;
constexpr i32 TitleCloseRoom = 25;
constexpr i32 CloseButtonTop = 6;

const WindowLayout* Metrics()
{
    const GraphicsContext* context = Graphics();
    return context && context->layout ? &context->layout->window : nullptr;
}

}  // namespace

WindowBase::~WindowBase()
{
    Hide();
}

EFI_STATUS WindowBase::Initialize(const SetupControlRecord* record)
{
    TRY(ControlBase::Initialize(record));
    const WindowColours& colours = IsEasyModeActive() ? EasyModeColours : AdvancedModeColours;
    tintColour = colours.tint;
    borderColour = colours.border;
    panelColour = colours.panel;
    titleColour = colours.title;
    style = WindowStyle::Default;
    if (const WindowLayout* layout = Metrics()) {
        titleFontWidth = layout->titleFontWidth;
        titleFontHeight = layout->titleFontHeight;
    }
    return EFI_SUCCESS;
}

EFI_STATUS WindowBase::SetStyle(WindowStyle newStyle)
{
    style = newStyle;
    return EFI_SUCCESS;
}

Rect WindowBase::LayerRect() const
{
    const WindowLayout* layout = Metrics();
    if (!layout || (style & WindowStyle::Margins) == WindowStyle::None)
        return Bounds();
    return {x - layout->shadowLeft, y - layout->shadowTop, width + layout->shadowLeft + layout->shadowRight,
            height + layout->shadowTop + layout->shadowBottom};
}

EFI_STATUS WindowBase::Draw()
{
    if (!Graphics() || !Metrics())
        return EFI_NOT_READY;
    if (!saved_ && Has(WindowStyle::Backdrop)) {
        const u32 before = Graphics()->backdropPopupCount;
        saved_ = ShowBlurredBackdrop();
        countsBackdrop_ = Graphics()->backdropPopupCount > before;
    }
    if (!saved_)
        saved_ = TRY(CreateLayerFromScreen(LayerRect()));
    if (layer_) {
        layer_->dirty = true;
    } else {
        TRY(Paint());
    }
    if (Has(WindowStyle::Glass) && Has(WindowStyle::CloseButton))
        return DrawCloseButton();
    return EFI_SUCCESS;
}

EFI_STATUS WindowBase::Paint()
{
    const Rect rect = LayerRect();
    std::unique_ptr<Layer> layer;
    TRY(CreateLayer(layer));
    layer->x = rect.x;
    layer->y = rect.y;
    layer->callback = LayerCallback::ClearDirtyAfterBlit;
    layer->SetPixels(TRY(PixelImage::Allocate(rect.width, rect.height)));
    Surface pixels = layer->Pixels();
    if (Has(WindowStyle::Glass)) {
        PaintGlassBody(pixels);
        if (Has(WindowStyle::Title))
            PaintTitle(*layer);
    } else {
        DrawRect(pixels, pixels.Bounds(), borderColour);
        FillToBoundary(pixels, pixels.Bounds(), panelColour, borderColour);
    }
    layer_ = std::move(layer);
    QueueLayer(*layer_);
    return EFI_SUCCESS;
}

void WindowBase::PaintGlassBody(Surface pixels)
{
    const WindowLayout& layout = *Metrics();
    const Rect rect = LayerRect();
    GetBufferRect(Graphics()->screenCopy.View(), rect.x, rect.y, pixels);
    // A body that cannot be blurred stays sharp; the window is still whole.
    static_cast<void>(BoxBlur(pixels, 3, 3));
    const Rect body{x - rect.x, y - rect.y, width, height};
    if (Has(WindowStyle::Tint)) {
        Surface inside = pixels.Sub(body);
        for (i32 row = 0; row < inside.height; ++row) {
            for (u32& pixel : std::span(inside.Row(row), usize(inside.width)))
                pixel = AlphaBlendPixel(tintColour, pixel, TintAlpha);
        }
        static_cast<void>(BlurBufferRect(pixels, {body.x + 2, body.y + 2, body.width - 4, body.height - 4}));
    }
    if (Has(WindowStyle::Panel)) {
        const Rect panel{body.x + layout.panelInsetLeft, body.y + layout.panelInsetTop + layout.titleBarHeight,
                         width - layout.panelInsetLeft - layout.panelInsetRight,
                         height - layout.panelInsetTop - layout.panelInsetBottom - layout.titleBarHeight};
        FillRect(pixels.Sub(panel), panelColour);
    }
    if (Has(WindowStyle::Margins)) {
        DrawWindowOutline(pixels);
        DrawWindowShadow(pixels);
    }
}

void WindowBase::PaintTitle(Layer& layer)
{
    const WindowLayout& layout = *Metrics();
    auto text = RenderStringImage(title, titleFontWidth, titleFontHeight, KeyColour, titleColour);
    if (!text)
        return;  // A window whose title cannot be drawn goes without it.
    layer.composition.keyEnabled = false;
    const i32 left = (layer.Width() - text->Width() - TitleCloseRoom) / 2;
    const i32 top = Has(WindowStyle::Margins)
                        ? layout.shadowTop + (layout.titleBarHeight + layout.panelInsetTop - text->Height()) / 2
                        : TitleTop;
    BlendBufferRect(text->pixels.View(), true, layer.Pixels(), left, top);
}

EFI_STATUS WindowBase::DrawCloseButton()
{
    if (!closeButton_) {
        const LayoutTable& table = *Graphics()->layout;
        auto button = TRY(CreateButton([this](ButtonControl&, ActionObject&) { closed_ = true; }, 0, 0));
        const std::array images{table.images.closeButton, table.images.closeButtonFocused};
        TRY(button->SetImage(ButtonImageMode::TwoStates, images));
        closeButton_ = std::move(button);
    }
    const WindowLayout& layout = *Metrics();
    if (Has(WindowStyle::CloseAtPoint))
        closeButton_->SetPosition(closeX, closeY);
    else
        closeButton_->SetPosition(static_cast<u16>(x + width - layout.closeInsetRight - closeButton_->width),
                                  static_cast<u16>(y + CloseButtonTop));
    return closeButton_->Draw();
}

EFI_STATUS WindowBase::HandleAction(ActionObject& action)
{
    if (!Has(WindowStyle::CloseButton))
        return EFI_UNSUPPORTED;
    closed_ = false;
    if (!closeButton_)
        return EFI_UNSUPPORTED;
    const EFI_STATUS status = closeButton_->HandleAction(action);
    return Succeeded(status) && closed_ ? EFI_ABORTED : status;
}

void WindowBase::Hide()
{
    if (saved_ && Graphics()) {
        QueueLayer(std::move(saved_));
        FlushLayers();
    }
    saved_.reset();
    if (countsBackdrop_)
        ReleaseBlurredBackdrop();
    countsBackdrop_ = false;
    layer_.reset();
}
