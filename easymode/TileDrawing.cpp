#include "easymode/TileDrawing.h"

#include "render/Frames.h"
#include "render/GraphicsContext.h"
#include "render/text/TextMeasure.h"

namespace {

struct SkinColourSet4 {
    u32 outline;
    u32 from;
    u32 to;
};
constexpr SkinColourSet4 NormalSkin{0x463D36, 0x311100, 0x000000};
constexpr SkinColourSet4 FocusedSkin{0x463D36, 0x9C3700, 0x290505};
constexpr SkinColourSet4 ThirdSkin{0x463D36, 0xFFAC7F, 0x290505};

void BlendInto(PixelImage& target, const PixelImage& box, const PixelImage* background, u32 alpha)
{
    const i32 rows = std::min(target.Height(), box.Height());
    const i32 columns = std::min(target.Width(), box.Width());
    for (i32 row = 0; row < rows; ++row) {
        for (i32 column = 0; column < columns; ++column) {
            const u32 pixel = box.View().At(column, row);
            u32& out = target.View().At(column, row);
            if (background && column < background->Width() && row < background->Height())
                PaintPixel(out, AlphaBlendPixel(pixel, background->View().At(column, row), alpha));
            else
                PaintPixel(out, pixel);
        }
    }
}

}  // namespace

void DrawTwoToneLine(Surface pixels, i32 x, i32 y, i32 width, const std::array<u32, 2>& colours)
{
    for (i32 row = 0; row < 2; ++row) {
        if (y + row < 0 || y + row >= pixels.height)
            continue;
        for (i32 column = std::max(0, x); column < std::min(pixels.width, x + width); ++column)
            pixels.At(column, y + row) = colours[usize(row)];
    }
}

void DrawTextInto(Surface pixels, i32 x, i32 y, StringView text, FontSize font, u32 colour)
{
    if (text.empty())
        return;
    if (const Result<TextImage> rendered = RenderString(text, font.width, font.height, colour))
        BlendBufferRect(rendered->pixels.View(), true, pixels, x, y);
}

void DrawImageInto(Surface pixels, i32 x, i32 y, const Guid& image)
{
    if (const Result<LoadedImage> loaded = LoadImageByGuid(image))
        BlendBufferRect(loaded->pixels.View(), loaded->hasAlpha, pixels, x, y);
}

EFI_STATUS CreateOverlayLayer(std::unique_ptr<Layer>& layer, LayerCallback callback, i32 x, i32 y, u16 width,
                              u16 height)
{
    TRY(CreateLayer(layer));
    layer->callback = callback;
    if (width != 0 && height != 0) {
        Result<PixelImage> pixels = PixelImage::Allocate(width, height);
        if (!pixels)
            return EFI_UNSUPPORTED;
        layer->SetPixels(*std::move(pixels));
    }
    if (layer->composition.perPixelAlpha)
        layer->composition.keyEnabled = false;
    layer->x = x;
    layer->y = y;
    QueueLayer(*layer);
    return EFI_SUCCESS;
}

FontSize ComposeButtonImages(ButtonControl& button, const Guid& normal, const Guid& focused)
{
    FontSize size;
    const Layer* background = Graphics() ? Graphics()->backgroundLayer : nullptr;
    for (usize look = 0; look < 2; ++look) {
        const Result<LoadedImage> image = LoadImageByGuid(look == 0 ? normal : focused);
        if (!image)
            continue;
        size = {static_cast<u16>(image->pixels.Width()), static_cast<u16>(image->pixels.Height())};
        Result<PixelImage> composed = PixelImage::Allocate(size.width, size.height);
        if (!composed)
            return size;
        if (background)
            GetBufferRect(background->Pixels(), button.x, button.y, composed->View());
        BlendBufferRect(image->pixels.View(), image->hasAlpha, composed->View(), 0, 0);
        button.StateImage(look) = *std::move(composed);
    }
    return size;
}

void ApplyEasyButtonSkin(ButtonControl& button, const PixelImage* background, u16 transparency)
{
    const bool threeStates = button.ImageMode() == ButtonImageMode::ThreeStates;
    const u32 alpha = transparency >= 100 ? 0 : (100u - transparency) * 255 / 100;
    const bool blended = background && transparency != 0;
    const std::array<SkinColourSet4, 3> sets{NormalSkin, FocusedSkin, ThirdSkin};
    for (usize look = 0; look < (threeStates ? 3u : 2u); ++look) {
        PixelImage& target = button.StateImage(look);
        if (target.Empty()) {
            Result<PixelImage> made = PixelImage::Allocate(button.width, button.height);
            if (!made)
                return;
            target = *std::move(made);
        }
        PixelImage box;
        const GradientBox shape{.width = button.width,
                                .height = button.height,
                                .style = BoxStyle::RoundedOutline | BoxStyle::VerticalGradient,
                                .outline = sets[look].outline,
                                .startColour = sets[look].from,
                                .endColour = sets[look].to};
        if (Failed(DrawGradientBox(shape, box, button.width, button.height)))
            return;
        if (blended)
            PutBufferRect(background->View(), target.View(), 0, 0);
        BlendInto(target, box, blended ? &target : nullptr, alpha);
    }
    button.drawn = false;
}

void DrawButtonColourBars(ButtonControl& button, i32 x, i32 y, i32 width, i32 height, i32 gradientStart,
                          const std::array<u32, 2>& normalPair, const std::array<u32, 2>& focusedPair)
{
    if (x + width > button.width || y + height > button.height)
        return;
    for (usize look = 0; look < 2; ++look) {
        const std::array<u32, 2>& pair = look == 0 ? normalPair : focusedPair;
        PixelImage& target = button.StateImage(look);
        if (target.Empty()) {
            Result<PixelImage> made = PixelImage::Allocate(button.width, button.height);
            if (!made)
                return;
            target = *std::move(made);
        }
        PixelImage bar;
        const GradientBox shape{.width = width,
                                .height = height,
                                .fromY = gradientStart,
                                .style = BoxStyle::VerticalGradient | BoxStyle::WholeRect,
                                .startColour = pair[0],
                                .endColour = pair[1]};
        if (Failed(DrawGradientBox(shape, bar, width, height)))
            return;
        for (i32 row = 0; row < height; ++row)
            for (i32 column = 0; column < width; ++column)
                PaintPixel(target.View().At(x + column, y + row), bar.View().At(column, row));
    }
    button.drawn = false;
}
