#include "ui/widgets/Button.h"

#include "ActionCode.h"
#include "render/GraphicsContext.h"
#include "render/Shapes.h"
#include "render/layout/LayoutTable.h"
#include "render/text/TextRendering.h"
#include "ui/ActionObject.h"
#include "ui/widgets/ButtonActions.h"

namespace {

// Which of the style words a look takes.
enum class Look : u8 {
    Normal = 0,
    Highlighted = 1,
    Selected = 2,
};

struct Size {
    i32 width;
    i32 height;
};

// The glyphs are small enough to draw at SetImage time, once.
constexpr Size GlyphSize(ButtonImageMode glyph)
{
    switch (glyph) {
    case ButtonImageMode::DownArrow:
    case ButtonImageMode::UpArrow:
        return {7, 4};
    case ButtonImageMode::LeftArrow:
    case ButtonImageMode::RightArrow:
        return {4, 7};
    default:
        return {7, 7};
    }
}

void DrawGlyph(ButtonImageMode glyph, Surface pixels, u32 colour)
{
    switch (glyph) {
    case ButtonImageMode::DownArrow:
        DrawTriangle(pixels, 0, 0, 6, 0, 3, 3, colour);
        break;
    case ButtonImageMode::UpArrow:
        DrawTriangle(pixels, 3, 0, 0, 3, 6, 3, colour);
        break;
    case ButtonImageMode::LeftArrow:
        DrawTriangle(pixels, 0, 3, 3, 0, 3, 6, colour);
        break;
    case ButtonImageMode::RightArrow:
        DrawTriangle(pixels, 0, 0, 3, 3, 0, 6, colour);
        break;
    default:
        DrawCrossMark(pixels, colour);
        return;
    }
    FloodFillFromCentre(pixels, colour, colour);
}

// Copies the image's visible pixels: those with alpha are blended by it, the others keyed on the key colour.
void PutContentImage(const ButtonImage& image, Surface pixels, i32 x, i32 y)
{
    if (image.hasAlpha) {
        BlendBufferRect(image.pixels.View(), true, pixels, x, y);
        return;
    }
    ComposeImage(image.pixels.View(), Composition{}, pixels, x, y);
}

u16 LayoutMarginX()
{
    const GraphicsContext* context = Graphics();
    return context && context->layout ? context->layout->button.textMarginX : 12;
}

u16 LayoutMarginY()
{
    const GraphicsContext* context = Graphics();
    return context && context->layout ? context->layout->button.textMarginY : 8;
}

// Where a label of one line stands: its capitals centred in the button, on the baseline that every label in this
// font shares, so that letters reaching below the line (the "pp" of "Apply") do not lift it above its neighbours.
// Measured by a capital of the font; a font without one centres the label's own height.
i32 CentredLabelTop(i32 height, const TextImage& label, u16 fontWidth, u16 fontHeight)
{
    const Result<TextImage> capital = RenderString(u"H", fontWidth, fontHeight, 0);
    if (!capital || capital->ascent <= 0)
        return (height - label.Height()) / 2;
    return (height - capital->ascent) / 2 + capital->ascent - label.ascent;
}

struct BackArrowCache {
    CachedImage& normal;
    CachedImage& highlighted;
};

}  // namespace

ButtonControl::~ButtonControl()
{
    // The layer leaves the compositor's list as it goes.
    layer_.reset();
}

EFI_STATUS ButtonControl::Initialize(const SetupControlRecord* record)
{
    TRY(ControlBase::Initialize(record));
    TRY(CreateLayer(layer_));
    outlineColour_ = 0x3F3F3F;
    innerOutlineColour_ = 0xB2EFFF;
    glyphColour_ = 0x3F3F3F;
    textColour_ = 0xC8C8C8;
    highlightTextColour_ = 0xF0F0F0;
    disabledFill_ = 0x260003;
    highlightFill_ = 0x015267;
    selectedFill_ = 0x490004;
    normalFill_ = 0x2A2A2A;
    textX = 0;
    textY = 0;
    if (const GraphicsContext* context = Graphics()) {
        fontWidth = context->fontWidth;
        fontHeight = context->fontHeight;
    }
    return EFI_SUCCESS;
}

EFI_STATUS ButtonControl::SetPosition(u16 newX, u16 newY)
{
    if (layer_) {
        layer_->x = newX;
        layer_->y = newY;
    }
    return ControlBase::SetPosition(newX, newY);
}

EFI_STATUS ButtonControl::SetDimensions(u16 newWidth, u16 newHeight)
{
    return ControlBase::SetDimensions(newWidth, newHeight);
}

void ButtonControl::SetTextColors(ButtonStyle normal, ButtonStyle highlighted, ButtonStyle selected)
{
    styles_ = {normal, highlighted, selected};
}

void ButtonControl::SetText(const char16_t* text)
{
    text_ = text;
    drawn = false;
}

void ButtonControl::SetState(ButtonState keep, ButtonState set)
{
    const ButtonState state = (state_ & keep) | set;
    if (state == state_)
        return;
    state_ = state;
    drawn = false;
}

void ButtonControl::SetFillColors(u32 outline, u32 innerOutline, u32 glyph, u32 disabledFill, u32 highlightFill,
                                  u32 selectedFill, u32 normalFill, u32 textColour, u32 highlightTextColour)
{
    outlineColour_ = outline;
    innerOutlineColour_ = innerOutline;
    glyphColour_ = glyph;
    disabledFill_ = disabledFill;
    highlightFill_ = highlightFill;
    selectedFill_ = selectedFill;
    normalFill_ = normalFill;
    textColour_ = textColour;
    highlightTextColour_ = highlightTextColour;
    drawn = false;
}

bool ButtonControl::HasStateImages() const
{
    return imageMode_ == ButtonImageMode::OneState || imageMode_ == ButtonImageMode::TwoStates ||
           imageMode_ == ButtonImageMode::ThreeStates;
}

EFI_STATUS ButtonControl::SetImage(const ButtonImage& image)
{
    imageMode_ = ButtonImageMode::Content;
    ownImage_.reset();
    image_ = &image;
    drawn = false;
    return EFI_SUCCESS;
}

EFI_STATUS ButtonControl::SetImage(ButtonImageMode glyph)
{
    if (glyph < ButtonImageMode::DownArrow || glyph > ButtonImageMode::Cross)
        return EFI_INVALID_PARAMETER;
    auto own = TRY(TryMake<ButtonImage>());
    const Size size = GlyphSize(glyph);
    own->pixels = TRY(PixelImage::Allocate(size.width, size.height));
    DrawGlyph(glyph, own->pixels.View(), glyphColour_);
    imageMode_ = glyph;
    ownImage_ = std::move(own);
    image_ = ownImage_.get();
    drawn = false;
    return EFI_SUCCESS;
}

EFI_STATUS ButtonControl::SetImage(ButtonImageMode mode, u16 newWidth, u16 newHeight)
{
    if (mode != ButtonImageMode::TwoStatesSized && mode != ButtonImageMode::ThreeStatesSized)
        return EFI_INVALID_PARAMETER;
    const usize count = mode == ButtonImageMode::TwoStatesSized ? 2 : 3;
    for (usize k = 0; k < stateImages_.size(); ++k)
        stateImages_[k] = k < count ? TRY(PixelImage::Allocate(newWidth, newHeight)) : PixelImage{};
    imageMode_ = mode == ButtonImageMode::TwoStatesSized ? ButtonImageMode::TwoStates : ButtonImageMode::ThreeStates;
    SetDimensions(newWidth, newHeight);
    drawn = false;
    return EFI_SUCCESS;
}

EFI_STATUS ButtonControl::SetImage(ButtonImageMode mode, std::span<const Guid> files)
{
    const auto load = [](const Guid& file) { return LoadImageOnce(file).value_or(LoadedImage{}); };
    switch (mode) {
    case ButtonImageMode::ContentFile: {
        if (files.empty())
            return EFI_INVALID_PARAMETER;
        auto own = TRY(TryMake<ButtonImage>());
        LoadedImage loaded = load(files[0]);
        own->pixels = std::move(loaded.pixels);
        own->hasAlpha = loaded.hasAlpha;
        ownImage_ = std::move(own);
        image_ = ownImage_.get();
        break;
    }
    case ButtonImageMode::OneState:
    case ButtonImageMode::TwoStates:
    case ButtonImageMode::ThreeStates: {
        const usize count = usize(mode) - usize(ButtonImageMode::OneState) + 1;
        if (files.size() < count)
            return EFI_INVALID_PARAMETER;
        bool hasAlpha = false;
        for (usize k = 0; k < stateImages_.size(); ++k) {
            LoadedImage loaded = k < count ? load(files[k]) : LoadedImage{};
            stateImages_[k] = std::move(loaded.pixels);
            if (k < count) {
                hasAlpha = loaded.hasAlpha;
                // The size is that of the last image loaded.
                SetDimensions(u16(stateImages_[k].Width()), u16(stateImages_[k].Height()));
            }
        }
        if (layer_) {
            layer_->composition.perPixelAlpha = hasAlpha;
            layer_->composition.keyEnabled = !hasAlpha;
        }
        break;
    }
    case ButtonImageMode::BackArrow: {
        GraphicsContext* context = Graphics();
        if (files.size() < 2 || !context)
            return EFI_INVALID_PARAMETER;
        // Decoded once per screen, and copied for each button.
        BackArrowCache cache{context->imageCache[usize(ImageCacheSlot::Button)],
                             context->imageCache[usize(ImageCacheSlot::FocusedButton)]};
        for (usize k = 0; k < 2; ++k) {
            CachedImage& cached = k == 0 ? cache.normal : cache.highlighted;
            if (cached.pixels.Empty()) {
                LoadedImage loaded = load(files[k]);
                cached.pixels = std::move(loaded.pixels);
                cached.hasAlpha = loaded.hasAlpha;
            }
            stateImages_[k] = cached.pixels.Empty() ? PixelImage{} : TRY(PixelImage::CopyOf(cached.pixels.View()));
        }
        stateImages_[2] = {};
        SetDimensions(u16(cache.highlighted.pixels.Width()), u16(cache.highlighted.pixels.Height()));
        if (layer_) {
            layer_->composition.perPixelAlpha = cache.highlighted.hasAlpha;
            layer_->composition.keyEnabled = !cache.highlighted.hasAlpha;
        }
        mode = ButtonImageMode::TwoStates;
        break;
    }
    default:
        return EFI_INVALID_PARAMETER;
    }
    imageMode_ = mode;
    drawn = false;
    return EFI_SUCCESS;
}

void ButtonControl::PaintBox()
{
    Surface pixels = layer_->Pixels();
    BoxColours colours{.outline = outlineColour_, .innerOutline = innerOutlineColour_};
    ButtonStyle style = styles_[usize(Look::Normal)];
    // A tall button of the 1920 x 1080 screens brightens by half as much from row to row: at the full step its lower
    // rows grew nearly as light as its label.
    const u32 step = height < 38 ? 0x040404 : 0x020202;
    if (Has(ButtonState::Disabled)) {
        colours.fill = disabledFill_;
        colours.fillStep = step;
    } else if (LooksHighlighted()) {
        colours.fill = highlightFill_;
        colours.fillStep = step;
        style = styles_[usize(Look::Highlighted)];
    } else if (Has(ButtonState::Selected)) {
        colours.fill = selectedFill_;
        colours.fillStep = 0x030303;
        style = styles_[usize(Look::Selected)];
    } else {
        colours.fill = normalFill_;
        colours.fillStep = step;
    }
    FillRect(pixels, KeyColour);
    DrawStyledBox(colours, width > 24 ? 3 : 1, BoxStyleOf(style), pixels);
}

EFI_STATUS ButtonControl::Draw()
{
    if (!layer_)
        return EFI_NOT_READY;
    if (drawn) {
        MoveLayerToTop(*layer_);
        layer_->dirty = true;
        return EFI_SUCCESS;
    }
    if (layer_->Width() != width || layer_->Height() != height) {
        // Composed once, then left until the button changes.
        layer_->callback = LayerCallback::ClearDirtyAfterBlit;
        layer_->SetPixels(TRY(PixelImage::Allocate(width, height)));
        if (!HasStateImages())
            layer_->composition.keyEnabled = true;
    }
    drawn = true;
    Surface pixels = layer_->Pixels();

    ButtonStyle style = styles_[usize(Look::Normal)];
    if (HasStateImages()) {
        usize look = 0;
        if (imageMode_ == ButtonImageMode::ThreeStates && Has(ButtonState::Selected))
            look = 2;
        else if (imageMode_ != ButtonImageMode::OneState && LooksHighlighted())
            look = 1;
        style = styles_[look];
        PutBufferRect(stateImages_[look].View(), pixels, 0, 0);
    } else {
        PaintBox();
        if (Has(ButtonState::Disabled))
            style = styles_[usize(Look::Normal)];
        else if (LooksHighlighted())
            style = styles_[usize(Look::Highlighted)];
        else if (Has(ButtonState::Selected))
            style = styles_[usize(Look::Selected)];
    }
    if (Has(ButtonState::BlurBox))
        static_cast<void>(BoxBlur(pixels, 3, 3));  // Without memory for the blur the box stays sharp.

    PlaceContent(pixels, style);

    if (Has(ButtonState::Disabled)) {
        if (!HasStateImages() && (BoxStyleOf(style) & BoxStyle::RoundedOutline) != BoxStyle::None)
            static_cast<void>(SmoothImageEdges(pixels));
        else
            static_cast<void>(BoxBlur(pixels, 3, 3));
    }
    MoveLayerToTop(*layer_);
    layer_->dirty = true;
    return EFI_SUCCESS;
}

void ButtonControl::PlaceContent(Surface pixels, ButtonStyle style)
{
    const auto has = [&](ButtonStyle bit) { return (style & bit) != ButtonStyle::None; };
    std::optional<TextImage> label;
    if (text_ && *text_) {
        const u32 colour = LooksHighlighted() ? highlightTextColour_ : textColour_;
        const StringView text(text_);
        // Only the first colour run of a text with escapes shows, in its own colour.
        std::vector<ColorSegment> segments = SplitColorSegments(text, fontWidth, fontHeight, KeyColour, colour);
        Result<TextImage> rendered =
            segments.empty()
                ? RenderStringImage(text, fontWidth, fontHeight, KeyColour, colour)
                : RenderStringImage(segments[0].text, fontWidth, fontHeight, KeyColour, segments[0].colour);
        if (rendered)
            label = std::move(*rendered);
    }
    const i32 w = width;
    const i32 h = height;
    const i32 tw = label ? label->Width() : 0;
    const i32 th = label ? label->Height() : 0;
    const i32 mx = LayoutMarginX();
    const i32 my = LayoutMarginY();

    if (image_ && !image_->pixels.Empty()) {
        const i32 iw = image_->Width();
        const i32 ih = image_->Height();
        std::optional<std::pair<i32, i32>> at;
        if (has(ButtonStyle::ImageLeft))
            at = {mx / 2, (h - ih) / 2};
        else if (has(ButtonStyle::ImageRight))
            at = {w - mx / 2 - iw, (h - ih) / 2};
        else if (has(ButtonStyle::ImageOverText))
            at = {(w - iw) / 2, h - my / 2 - th - ih};
        else if (has(ButtonStyle::TextOverImage))
            at = {(w - iw) / 2, h - my - ih};
        else if (has(ButtonStyle::ImageCentred))
            at = {(w - iw) / 2, (h - ih) / 2};
        if (at)
            PutContentImage(*image_, pixels, at->first, at->second);
    }
    if (!label)
        return;
    const i32 iw = image_ ? image_->Width() : 0;
    const i32 ih = image_ ? image_->Height() : 0;
    i32 tx = (w - tw) / 2;
    i32 ty = CentredLabelTop(h, *label, fontWidth, fontHeight);
    if (has(ButtonStyle::ImageLeft)) {
        tx = (w - tw - iw) / 2 + mx / 2 + iw;
    } else if (has(ButtonStyle::ImageRight)) {
        tx = (w - mx / 2 - tw - iw) / 2;
    } else if (has(ButtonStyle::ImageOverText)) {
        ty = h - my / 2 - th;
    } else if (has(ButtonStyle::TextOverImage)) {
        ty = h - my / 2 - th - ih;
    } else if (has(ButtonStyle::TextAtOrigin)) {
        tx = textX;
        ty = textY;
    }
    BlendBufferRect(label->pixels.View(), true, pixels, tx, ty);
}

EFI_STATUS ButtonControl::Press(ActionObject& action)
{
    if (!press_)
        return EFI_UNSUPPORTED;
    // The callback may destroy the button: nothing of it is touched after the call but through a copy.
    drawn = false;
    PressCallback press = press_;
    press(*this, action);
    return EFI_SUCCESS;
}

EFI_STATUS ButtonControl::HandleAction(ActionObject& action)
{
    pressedMark = false;
    if (Has(ButtonState::Disabled))
        return EFI_UNSUPPORTED;
    return HandleButtonAction(*this, action, state_, ButtonState::Highlighted, [&] { return Press(action); });
}

Result<std::unique_ptr<ButtonControl>> CreateButton(ButtonControl::PressCallback callback, u16 x, u16 y,
                                                    const char16_t* label)
{
    auto button = TRY(TryMake<ButtonControl>());
    TRY(button->Initialize(nullptr));
    button->SetCallback(std::move(callback));
    button->SetPosition(x, y);
    if (label)
        button->SetText(label);
    return button;
}
