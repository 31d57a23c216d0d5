#include "ui/widgets/SkinnedButton.h"

#include <cstring>

#include "ActionCode.h"
#include "render/Frames.h"
#include "render/GraphicsContext.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "ui/ActionObject.h"
#include "ui/widgets/ButtonActions.h"

namespace {

// The box style of the state images, as the button's style bits choose it.
BoxStyle StateBoxStyle(SkinStyle style)
{
    const auto has = [&](SkinStyle bit) { return (style & bit) != SkinStyle::None; };
    if (has(SkinStyle::Solid))
        return BoxStyle::Solid;
    if (has(SkinStyle::HorizontalGradient))
        return BoxStyle::HorizontalGradient | BoxStyle::WholeRect;
    if (has(SkinStyle::VerticalGradient))
        return BoxStyle::VerticalGradient | BoxStyle::WholeRect;
    BoxStyle box = BoxStyle::Fill;
    if (has(SkinStyle::Outlined)) {
        box = box | BoxStyle::Outline;
        if (has(SkinStyle::InnerOutlined))
            box = box | BoxStyle::InnerOutline;
    }
    return box;
}

bool RowsAlike(ConstSurface image)
{
    const usize bytes = usize(image.width) * sizeof(u32);
    for (i32 row = 1; row < image.height; ++row)
        if (std::memcmp(image.Row(row), image.Row(0), bytes) != 0)
            return false;
    return true;
}

// Puts a one-shot copy of the screen back and lets the compositor free it.
void RestoreScreen(std::unique_ptr<Layer>& saved)
{
    if (!saved)
        return;
    saved->dirty = true;
    QueueLayer(std::move(saved));
    FlushLayers();
}

}  // namespace

Result<std::unique_ptr<SkinnedButton>> SkinnedButton::Create()
{
    return TryMake<SkinnedButton>();
}

SkinnedButton::~SkinnedButton()
{
    RestoreScreen(tagBackground_);
    RestoreScreen(background_);
    // Both leave the compositor's list as they go.
    layer_.reset();
    tagLayer_.reset();
}

EFI_STATUS SkinnedButton::Initialize(const SetupControlRecord* record)
{
    TRY(ControlBase::Initialize(record));
    style = SkinStyle::FlatBoxes;
    if (const LayoutTable* layout = CurrentLayout()) {
        tagX = layout->skinnedButton.tagX;
        tagY = layout->skinnedButton.tagY;
        tagMinimumWidth = layout->skinnedButton.tagMinimumWidth;
        tagHeight = layout->skinnedButton.tagHeight;
    }
    return EFI_SUCCESS;
}

EFI_STATUS SkinnedButton::SetPosition(u16 newX, u16 newY)
{
    if (layer_) {
        layer_->x = newX;
        layer_->y = newY;
    }
    if (Has(SkinStyle::Translucent) && (newX != x || newY != y))
        drawn = false;
    return ControlBase::SetPosition(newX, newY);
}

EFI_STATUS SkinnedButton::SetState(SkinState keep, SkinState set)
{
    const SkinState state = (state_ & keep) | set;
    if (state != state_) {
        state_ = state;
        drawn = false;
    }
    return EFI_SUCCESS;
}

void SkinnedButton::SetText(String newText)
{
    text_ = std::move(newText);
    drawn = false;
}

void SkinnedButton::SetTextPosition(u16 newX, u16 newY)
{
    textX = newX;
    textY = newY;
}

void SkinnedButton::SetFontSize(u16 newWidth, u16 newHeight)
{
    fontWidth = newWidth;
    fontHeight = newHeight;
}

void SkinnedButton::SetColors(const SkinColourSet& newColours)
{
    colours = newColours;
    shadowColour = 0xFF000000;
    drawn = false;
}

EFI_STATUS SkinnedButton::SetImageMode(u16 count, SkinGradient kind)
{
    imageCount = count;
    gradient = kind;
    const usize needed = count == 2 ? 2 : count == 3 ? 3 : 1;
    const BoxStyle box = StateBoxStyle(style);
    for (usize k = 0; k < images_.size(); ++k) {
        images_[k] = {};
        repeatedRows_[k] = 0;
        if (k >= needed)
            continue;
        // A buffer that cannot be had leaves that state without an image.
        auto image = AllocateImageBuffer(width, height);
        if (!image)
            continue;
        const SkinColours& c = colours[k];
        if (Has(SkinStyle::FlatBoxes)) {
            DrawStyledBox({.outline = c.outline, .innerOutline = c.innerOutline, .fill = c.fill}, 0, box,
                          image->View());
        } else if (gradient == SkinGradient::Box) {
            const GradientBox face{.width = width,
                                   .height = height,
                                   .style = box,
                                   .outline = c.outline,
                                   .innerOutline = c.innerOutline,
                                   .startColour = c.fill,
                                   .endColour = c.gradientMiddle};
            static_cast<void>(DrawGradientBox(face, *image, width, height));
        } else if (gradient == SkinGradient::TwoBand) {
            const TwoBandColours bands{.outline = c.outline,
                                       .innerOutline = c.innerOutline,
                                       .topStart = c.fill,
                                       .topEnd = c.gradientMiddle,
                                       .bottomStart = c.gradientMiddle,
                                       .bottomEnd = c.gradientEnd};
            static_cast<void>(DrawTwoBandButtonImage(image->View(), width, height, box, bands));
        }
        if (height > 1 && RowsAlike(image->View())) {
            if (auto row = PixelImage::CopyOf(image->View().Sub({0, 0, width, 1}))) {
                images_[k] = std::move(*row);
                repeatedRows_[k] = height;
                continue;
            }
        }
        images_[k] = std::move(*image);
    }
    drawn = false;
    return EFI_SUCCESS;
}

void SkinnedButton::SetStateImage(usize index, PixelImage image)
{
    if (index >= images_.size())
        return;
    images_[index] = std::move(image);
    repeatedRows_[index] = 0;
    drawn = false;
}

const SkinColours& SkinnedButton::CurrentColours() const
{
    if (imageCount == 3 && Has(SkinState::Pressed))
        return colours[2];
    if ((imageCount == 2 || imageCount == 3) && LooksHighlighted())
        return colours[1];
    return colours[0];
}

void SkinnedButton::PaintUnderneath(Surface pixels) const
{
    if (background_)
        PutBufferRect(background_->Pixels(), pixels, 0, 0);
}

EFI_STATUS SkinnedButton::CreateOwnLayer()
{
    if (!background_ && KeepsScreenUnder())
        background_ = TRY(CreateLayerFromScreen(Bounds()));
    std::unique_ptr<Layer> layer;
    TRY(CreateLayer(layer));
    layer->x = x;
    layer->y = y;
    layer->callback = LayerCallback::ClearDirtyAfterBlit;
    // A layer without pixels is not kept, so that the next Draw tries again.
    layer->SetPixels(TRY(AllocateImageBuffer(width, height)));
    if (imageCount >= 1 && imageCount <= 3) {
        layer->composition.keyEnabled = false;
        layer->composition.perPixelAlpha = false;
    }
    layer_ = std::move(layer);
    QueueLayer(*layer_);
    return EFI_SUCCESS;
}

EFI_STATUS SkinnedButton::Draw()
{
    if (!drawn) {
        if (preDrawHook)
            preDrawHook(*this);
        if (!layer_)
            TRY(CreateOwnLayer());
        usize look = 0;
        if (imageCount == 3 && Has(SkinState::Pressed))
            look = 2;
        else if ((imageCount == 2 || imageCount == 3) && LooksHighlighted())
            look = 1;
        Surface pixels = layer_->Pixels();
        const PixelImage& image = images_[look];
        if (!image.Empty()) {
            const bool oneRow = repeatedRows_[look] != 0;
            const i32 w = std::min(image.Width(), pixels.width);
            const i32 h = std::min(oneRow ? repeatedRows_[look] : image.Height(), pixels.height);
            const bool translucent = Has(SkinStyle::Translucent);
            if (translucent)
                PaintUnderneath(pixels);
            for (i32 row = 0; row < h; ++row) {
                const u32* from = image.View().Row(oneRow ? 0 : row);
                u32* to = pixels.Row(row);
                if (translucent)
                    AlphaBlendRow(from, to, w, alpha);
                else
                    for (i32 column = 0; column < w; ++column)
                        PaintPixel(to[column], from[column]);
            }
        }
        if (Has(SkinStyle::Text))
            PaintText(pixels);
        drawn = true;
    }
    if (Has(SkinStyle::LabelTag))
        ShowTag();
    if (layer_)
        layer_->dirty = true;
    return EFI_SUCCESS;
}

void SkinnedButton::PaintText(Surface pixels)
{
    if (text_.empty())
        return;
    auto rendered = RenderString(text_, fontWidth, fontHeight, CurrentColours().text);
    if (!rendered)
        return;
    const i32 d = Has(SkinStyle::TextShadow) ? 2 : 0;
    const i32 tw = rendered->Width();
    const i32 th = rendered->Height();
    const auto aligned = [&](SkinTextAlign bit) { return (textAlign & bit) != SkinTextAlign::None; };
    // Halves round toward zero, so that a text wider than the button starts left of it and is clipped.
    i32 tx = d;
    if (aligned(SkinTextAlign::CentreX))
        tx = (width - tw) / 2;
    else if (aligned(SkinTextAlign::Right))
        tx = width - tw - 1;
    else if (aligned(SkinTextAlign::AtTextX))
        tx = textX;
    i32 ty = 0;
    if (aligned(SkinTextAlign::CentreY))
        ty = (height - th - 6) / 2;
    else if (aligned(SkinTextAlign::Bottom))
        ty = height - th - 7 - d;
    else if (aligned(SkinTextAlign::AtTextY))
        ty = textY;
    if (d != 0) {
        if (auto shadow = RenderString(text_, fontWidth, fontHeight, shadowColour))
            BlendBufferRect(shadow->pixels.View(), true, pixels, tx - d, ty + d);
    }
    BlendBufferRect(rendered->pixels.View(), true, pixels, tx, ty);
}

void SkinnedButton::ShowTag()
{
    if (tagLayer_) {
        tagLayer_->dirty = true;
        MoveLayerToTop(*tagLayer_);
        return;
    }
    const LayoutTable* layout = CurrentLayout();
    if (!layout)
        return;
    auto left = LoadImageByGuid(layout->images.tagLeftCap);
    auto middle = LoadImageByGuid(layout->images.tagMiddle);
    auto right = LoadImageByGuid(layout->images.tagRightCap);
    if (!left || !middle || !right || left->pixels.Empty())
        return;
    const i32 leftWidth = left->pixels.Width();
    const i32 rightWidth = right->pixels.Width();
    const i32 tileWidth = middle->pixels.Width();
    i32 between = GetStringPixelWidth(text_, fontWidth, fontHeight) + ResolveFontWidth(fontWidth);
    i32 tagWidth = leftWidth + between + rightWidth;
    // The minimum is the tag's whole width: a text that needs more widens the tag rather than being cut.
    if (tagMinimumWidth > tagWidth) {
        tagWidth = tagMinimumWidth;
        between = tagWidth - leftWidth - rightWidth;
    }
    const i32 tagRows = left->pixels.Height();

    if (!tagBackground_) {
        auto saved = CreateLayerFromScreen({tagX, tagY, tagWidth, tagRows});
        if (!saved)
            return;
        tagBackground_ = std::move(*saved);
    }
    std::unique_ptr<Layer> tag;
    if (Failed(CreateLayer(tag)))
        return;
    tag->x = tagBackground_->x;
    tag->y = tagBackground_->y;
    tag->callback = LayerCallback::ClearDirtyAfterBlit;
    tag->composition.perPixelAlpha = left->hasAlpha;
    if (left->hasAlpha)
        tag->composition.keyEnabled = false;
    auto buffer = AllocateImageBuffer(tagWidth, tagRows);
    if (!buffer)
        return;
    tag->SetPixels(std::move(*buffer));
    Surface pixels = tag->Pixels();

    PutBufferRect(left->pixels.View(), pixels, 0, 0);
    // The tiles cover the whole room between the caps, the last one cut by the right cap, so that no gap shows.
    const Surface room = pixels.Sub({leftWidth, 0, tagWidth - rightWidth - 1 - leftWidth, tagRows});
    if (tileWidth > 0) {
        for (i32 t = 0; t * tileWidth < room.width; ++t)
            PutBufferRect(middle->pixels.View(), room, t * tileWidth, 0);
    }
    PutBufferRect(right->pixels.View(), pixels, tagWidth - rightWidth - 1, 0);
    tagLayer_ = std::move(tag);
    QueueLayer(*tagLayer_);

    auto rendered = RenderString(text_, fontWidth, fontHeight, CurrentColours().text);
    if (!rendered)
        return;
    const i32 screenWidth = Graphics()->width;
    const i32 tx = (tagWidth - rendered->Width()) / 2;
    i32 ty = (tagRows - rendered->Height()) / 2;
    i32 offset = 1;
    if (screenWidth == 1920) {
        ty = (tagHeight - rendered->Height()) / 2 + 2;
        offset = 2;
    } else if (screenWidth == 1024) {
        ty = (tagHeight - rendered->Height()) / 2 + 1;
    }
    if (Has(SkinStyle::TextShadow)) {
        if (auto shadow = RenderString(text_, fontWidth, fontHeight, shadowColour))
            BlendBufferRect(shadow->pixels.View(), true, pixels, tx - 1, ty + offset);
    }
    BlendBufferRect(rendered->pixels.View(), true, pixels, tx, ty);
}

EFI_STATUS SkinnedButton::Fire(ActionObject& action)
{
    if (!press_)
        return EFI_UNSUPPORTED;
    drawn = false;
    // The callback may destroy the button: it runs from a copy, and nothing of the button is touched after it.
    PressCallback press = press_;
    press(*this, action);
    return EFI_SUCCESS;
}

EFI_STATUS SkinnedButton::HandleAction(ActionObject& action)
{
    clicked = false;
    if (Has(SkinState::Disabled))
        return EFI_UNSUPPORTED;
    return HandleButtonAction(*this, action, state_, SkinState::Highlighted, [&] { return Fire(action); });
}
