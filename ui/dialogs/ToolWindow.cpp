#include "ui/dialogs/ToolWindow.h"

#include "render/Frames.h"
#include "render/GraphicsContext.h"
#include "render/GraphicsScreen.h"
#include "render/Shapes.h"
#include "render/text/TextRendering.h"
#include "ui/ActionObject.h"

namespace {

constexpr u32 TitleShadowColour = 0x646464;
constexpr u32 TitleColour = 0xF5F5F5;

const ToolWindowLayout* Metrics()
{
    const GraphicsContext* context = Graphics();
    return context && context->layout ? &context->layout->toolWindow : nullptr;
}

// Every pixel of the rows blended with its colour by that colour's own alpha.
void BlendGlowRows(Surface pixels, i32 firstRow, std::span<const u32> colours, bool reversed)
{
    const i32 rows = static_cast<i32>(colours.size());
    for (i32 r = 0; r < rows; ++r) {
        const i32 row = firstRow + r;
        if (row < 0 || row >= pixels.height)
            continue;
        const u32 colour = colours[reversed ? rows - 1 - r : r];
        u32* line = pixels.Row(row);
        for (i32 column = 0; column < pixels.width; ++column)
            line[column] = AlphaBlendPixel(colour, line[column], AlphaOf(colour));
    }
}

}  // namespace

Result<std::unique_ptr<PopupWindow>> PopupWindow::Create()
{
    return TryMake<PopupWindow>();
}

PopupWindow::PopupWindow() = default;

PopupWindow::~PopupWindow()
{
    if (background_) {
        background_->dirty = true;
        QueueLayer(std::move(background_));
        FlushLayers();
    }
    layer_.reset();
    closeButton_.reset();
    titleLayer_.reset();
    titleLine_.reset();
    if (countedAsPopup_)
        ReleaseBlurredBackdrop();
}

EFI_STATUS PopupWindow::Initialize(const SetupControlRecord* record)
{
    if (!countedAsPopup_) {
        // Popups opened over the tool page do not blur the whole screen again.
        if (GraphicsContext* context = Graphics()) {
            ++context->backdropPopupCount;
            countedAsPopup_ = true;
        }
    }
    TRY(ControlBase::Initialize(record));
    SetPosition(0, 0);
    SetDimensions(0, 0);
    style = PopupWindowStyle::Default;
    SetWindowColors(0x002267, 0x050622, 0xF5F5F5);
    if (const ToolWindowLayout* layout = Metrics()) {
        SetTitlePosition(layout->titleX, layout->titleY);
        SetTitleFont(layout->titleFontWidth, layout->titleFontHeight);
    }
    return EFI_SUCCESS;
}

EFI_STATUS PopupWindow::SetPosition(u16, u16)
{
    const ToolWindowLayout* layout = Metrics();
    return layout ? ControlBase::SetPosition(layout->x, layout->y) : EFI_NOT_READY;
}

EFI_STATUS PopupWindow::SetDimensions(u16, u16)
{
    const ToolWindowLayout* layout = Metrics();
    return layout ? ControlBase::SetDimensions(layout->width, layout->height) : EFI_NOT_READY;
}

void PopupWindow::SetTitle(String newTitle)
{
    title_ = std::move(newTitle);
    titleBuilt_ = false;
}

void PopupWindow::SetTitlePosition(u16 newX, u16 newY)
{
    titleX = newX;
    titleY = newY;
}

void PopupWindow::SetTitleFont(u16 newWidth, u16 newHeight)
{
    titleFontWidth = newWidth;
    titleFontHeight = newHeight;
}

void PopupWindow::SetWindowColors(u32 fill, u32 gradientEnd, u32 third)
{
    fillColour = fill;
    gradientEndColour = gradientEnd;
    thirdColour = third;
    drawn = false;
}

EFI_STATUS PopupWindow::BuildLayer()
{
    const ToolWindowLayout& metrics = *Metrics();
    std::unique_ptr<Layer> layer;
    TRY(CreateLayer(layer));
    layer->x = background_->x;
    layer->y = background_->y;
    layer->callback = LayerCallback::ClearDirtyAfterBlit;
    layer->SetPixels(TRY(PixelImage::CopyOf(background_->Pixels())));
    Surface pixels = layer->Pixels();

    const i32 glowRows = std::min<i32>(metrics.glowRows, static_cast<i32>(metrics.glowColours.size()));
    const i32 inset = glowRows / 2;
    auto body = TRY(AllocateImageBuffer(width, height - 2 * inset));
    if (Has(PopupWindowStyle::Gradient)) {
        const GradientBox box{.width = width,
                              .height = body.Height(),
                              .fromX = metrics.gradientFromX,
                              .toX = metrics.gradientToX,
                              .fromY = metrics.gradientFromY,
                              .toY = metrics.gradientToY,
                              .style = BoxStyle::HorizontalGradient | BoxStyle::WholeRect,
                              .startColour = fillColour,
                              .endColour = gradientEndColour};
        TRY(DrawGradientBox(box, body, width, body.Height()));
    } else {
        FillRect(body.View(), fillColour);
    }
    for (i32 row = 0; row < body.Height() && row + inset < pixels.height; ++row) {
        const u32* from = body.View().Row(row);
        u32* to = pixels.Row(row + inset);
        for (i32 column = 0; column < std::min(body.Width(), pixels.width); ++column)
            PaintPixel(to[column], from[column]);
    }
    const std::span<const u32> glow(metrics.glowColours.data(), static_cast<usize>(glowRows));
    BlendGlowRows(pixels, 0, glow, false);
    BlendGlowRows(pixels, pixels.height - glowRows, glow, true);
    layer_ = std::move(layer);
    QueueLayer(*layer_);
    return EFI_SUCCESS;
}

EFI_STATUS PopupWindow::Draw()
{
    if (!Metrics())
        return EFI_NOT_READY;
    if (!background_)
        background_ = TRY(CreateLayerFromScreen(Bounds()));
    if (layer_)
        layer_->dirty = true;
    else
        TRY(BuildLayer());
    if (Has(PopupWindowStyle::Title))
        DrawTitle();
    if (Has(PopupWindowStyle::CloseButton))
        return DrawCloseButton();
    return EFI_SUCCESS;
}

void PopupWindow::DrawTitle()
{
    if (!titleBuilt_) {
        titleLayer_.reset();
        titleBuilt_ = true;
    }
    if (titleLayer_) {
        titleLayer_->dirty = true;
        MoveLayerToTop(*titleLayer_);
    } else {
        // A title that cannot be built this time is left out, and tried again at the next Draw.
        auto shadow = RenderStringImage(title_, titleFontWidth, titleFontHeight, KeyColour, TitleShadowColour);
        auto text = RenderStringImage(title_, titleFontWidth, titleFontHeight, KeyColour, TitleColour);
        std::unique_ptr<Layer> layer;
        if (!shadow || !text || Failed(CreateLayer(layer)))
            return;
        auto pixels = PixelImage::Allocate(shadow->Width() + 3, shadow->Height() + 3);
        if (!pixels)
            return;
        layer->x = titleX;
        layer->y = titleY;
        layer->callback = LayerCallback::ClearDirtyAfterBlit;
        layer->composition.keyEnabled = false;
        layer->composition.perPixelAlpha = false;
        GetBufferRect(layer_->Pixels(), titleX - layer_->x, titleY - layer_->y, pixels->View());
        BlendBufferRect(shadow->pixels.View(), true, pixels->View(), 0, 0);
        BlendBufferRect(text->pixels.View(), true, pixels->View(), 1, 1);
        layer->SetPixels(std::move(*pixels));
        titleLayer_ = std::move(layer);
        QueueLayer(*titleLayer_);
    }
    if (Has(PopupWindowStyle::TitleLine))
        DrawTitleLine();
}

void PopupWindow::DrawTitleLine()
{
    const ToolWindowLayout& metrics = *Metrics();
    const i32 lineWidth = titleLayer_->Width();
    if (titleLine_ && titleLine_->Width() == lineWidth) {
        titleLine_->dirty = true;
        MoveLayerToTop(*titleLine_);
        return;
    }
    const i32 rows = std::min<i32>(metrics.titleLineRows, static_cast<i32>(metrics.titleLineColours.size()));
    auto pixels = PixelImage::Allocate(lineWidth, rows);
    if (!pixels)
        return;
    // Each row keeps its colour's own alpha.
    for (i32 r = 0; r < rows; ++r) {
        for (u32& pixel : std::span(pixels->View().Row(r), static_cast<usize>(lineWidth)))
            pixel = metrics.titleLineColours[r];
    }
    if (!titleLine_ && Failed(CreateLayer(titleLine_)))
        return;
    titleLine_->x = titleX;
    titleLine_->y = titleY + titleFontHeight + 2;
    titleLine_->callback = LayerCallback::ClearDirtyAfterBlit;
    titleLine_->composition.perPixelAlpha = true;
    titleLine_->composition.keyEnabled = false;
    titleLine_->SetPixels(std::move(*pixels));
    titleLine_->dirty = true;
    QueueLayer(*titleLine_);
}

EFI_STATUS PopupWindow::DrawCloseButton()
{
    if (!closeButton_) {
        const ToolWindowLayout& metrics = *Metrics();
        auto button = CreateButton([this](ButtonControl&, ActionObject&) { closed = true; }, 0, 0);
        if (!button)
            return button.error();
        TRY((*button)->SetImage(ButtonImageMode::TwoStatesSized, metrics.closeWidth, metrics.closeHeight));
        const Rect area{0, 0, metrics.closeWidth, metrics.closeHeight};
        const FrameColours normal{.mark = 0xD2D2D2, .frame = 0xD2D2D2, .shadow = 0x646464, .glow = 0xFFFFFF};
        const FrameColours focused{.mark = 0xFAFAFA, .frame = 0xFAFAFA, .shadow = 0x646464, .glow = 0xFFFFFF};
        for (usize look = 0; look < 2; ++look) {
            Surface image = (*button)->StateImage(look).View();
            GetBufferRect(layer_->Pixels(), metrics.closeX, metrics.closeY, image);
            DrawShadowedFrame(image, area, metrics.closeRadius,
                              look == 0 ? FrameFlags::DropShadow : FrameFlags::InnerGlow, look == 0 ? normal : focused);
        }
        if (Layer* layer = (*button)->GetLayer()) {
            layer->composition.perPixelAlpha = false;
            layer->composition.keyEnabled = false;
        }
        if (Has(PopupWindowStyle::CloseAtPoint))
            (*button)->SetPosition(closeX, closeY);
        else
            (*button)->SetPosition(static_cast<u16>(x + metrics.closeX), static_cast<u16>(y + metrics.closeY));
        closeButton_ = std::move(*button);
    }
    return closeButton_->Draw();
}

EFI_STATUS PopupWindow::HandleAction(ActionObject& action)
{
    if (!Has(PopupWindowStyle::CloseButton) || !closeButton_)
        return EFI_UNSUPPORTED;
    closed = false;
    const EFI_STATUS status = closeButton_->HandleAction(action);
    if (!Failed(status) && closed)
        return EFI_ABORTED;
    return status;
}
