#include "ui/dialogs/HelpBubble.h"

#include "core/support/EarlierLoad.h"
#include "render/GraphicsContext.h"
#include "render/GraphicsScreen.h"
#include "render/layout/LayoutTable.h"
#include "render/text/TextRendering.h"
#include "ui/ActionObject.h"

namespace {

constexpr u32 BoxColour = 0x14778A;
constexpr u32 TextColour = 0x00FCFF;
constexpr TextFlags BubbleTextFlags = TextFlags::Wrap | TextFlags::Centred;
// The box frames the text with this much on every side; its bottom edge keeps a little more above the frame's.
constexpr i32 Frame = 15;
constexpr i32 BottomGap = 25;
constexpr u8 FadeDelay = 12;
constexpr u32 TextFadeStep = 10;
constexpr u32 BoxFadeStep = 5;
// A text this faint is gone.
constexpr u32 VanishedAlpha = 10;
constexpr u32 Opaque = 255;

struct Bubble {
    std::unique_ptr<HelpBubble> bubble;
    const GraphicsContext* screen = nullptr;  // The screen it was made on.
};

Bubble& TheBubble()
{
    static Bubble held;
    return held;
}

void Blend(Layer& layer, bool blending)
{
    layer.composition.alphaEnabled = blending;
    if (!blending)
        layer.composition.alpha = Opaque;
}

}  // namespace

HelpBubble::~HelpBubble() = default;

EFI_STATUS HelpBubble::Initialize(const SetupControlRecord* record)
{
    TRY(ControlBase::Initialize(record));
    TRY(CreateLayer(box_));
    TRY(CreateLayer(textLayer_));
    for (Layer* layer : {box_.get(), textLayer_.get()}) {
        layer->composition.alphaEnabled = true;
        layer->composition.alpha = Opaque;
        layer->dirty = false;
    }
    textLayer_->composition.keyEnabled = false;
    textLayer_->composition.perPixelAlpha = true;
    if (const GraphicsContext* context = Graphics()) {
        fontWidth = context->fontWidth;
        fontHeight = context->fontHeight;
    }
    QueueLayer(*box_);
    QueueLayer(*textLayer_);
    fadeDelay_ = FadeDelay;
    return EFI_SUCCESS;
}

void HelpBubble::SetText(StringView newText)
{
    text_ = String(newText);
    for (Layer* layer : {box_.get(), textLayer_.get()}) {
        if (!layer)
            continue;
        layer->composition.alphaEnabled = true;
        layer->composition.alpha = Opaque;
        layer->dirty = true;
    }
    fadeDelay_ = FadeDelay;
}

EFI_STATUS HelpBubble::SetPosition(u16 newX, u16 newY)
{
    if (textLayer_) {
        textLayer_->x = newX;
        textLayer_->y = newY;
    }
    if (box_) {
        box_->x = newX - Frame;
        box_->y = newY - Frame;
    }
    return ControlBase::SetPosition(newX, newY);
}

EFI_STATUS HelpBubble::Draw()
{
    const GraphicsContext* context = Graphics();
    if (text_.empty() || !context || !context->layout || !box_)
        return EFI_UNSUPPORTED;
    const HelpBubbleLayout& layout = context->layout->helpBubble;
    const i32 lines = std::max<i32>(1, CountPixelWrappedLines(text_, fontWidth, fontHeight, layout.textWidth));
    const i32 textHeight = context->lineHeight * lines;
    SetPosition(layout.x, static_cast<u16>(std::max(Frame, layout.bottom - textHeight - BottomGap)));
    SetDimensions(static_cast<u16>(layout.textWidth + 2 * Frame), static_cast<u16>(textHeight + 2 * Frame));
    // A layer whose pixels cannot be had stays empty; the bubble is then not seen, and the screen goes on.
    textLayer_->SetPixels(RenderTextBuffer(text_, fontWidth, fontHeight, BubbleTextFlags, KeyColour, TextColour,
                                           layout.textWidth, textHeight)
                              .value_or(PixelImage()));
    box_->SetPixels(PixelImage::Allocate(width, height, BoxColour).value_or(PixelImage()));
    box_->dirty = true;
    textLayer_->dirty = true;
    return EFI_SUCCESS;
}

EFI_STATUS HelpBubble::HandleAction(ActionObject& action)
{
    if (!box_ || !textLayer_)
        return EFI_UNSUPPORTED;
    if (textLayer_->composition.alpha <= VanishedAlpha) {
        box_->dirty = false;
        textLayer_->dirty = false;
        text_.clear();
        return EFI_UNSUPPORTED;
    }
    EFI_STATUS result = EFI_UNSUPPORTED;
    const bool blending = textLayer_->composition.alphaEnabled;
    if (box_->Bounds().Contains(action.pointer.x, action.pointer.y)) {
        if (blending) {
            Blend(*box_, false);
            Blend(*textLayer_, false);
            box_->dirty = true;
            textLayer_->dirty = true;
            return EFI_SUCCESS;
        }
        return EFI_UNSUPPORTED;
    }
    box_->composition.alphaEnabled = true;
    textLayer_->composition.alphaEnabled = true;
    if (!action.IsTicks())
        return result;
    if (fadeDelay_ != 0) {
        --fadeDelay_;
        return result;
    }
    if (fadeArmed_ == 1) {
        textLayer_->composition.alpha -= TextFadeStep;
        box_->composition.alpha -= BoxFadeStep;
        box_->dirty = true;
        textLayer_->dirty = true;
        fadeArmed_ = 0;
        result = EFI_SUCCESS;
    }
    ++fadeArmed_;
    return result;
}

EFI_STATUS ShowHelpBubble(StringView text)
{
    Bubble& held = TheBubble();
    const GraphicsContext* context = Graphics();
    if (!context)
        return EFI_NOT_READY;
    if (!held.bubble || held.screen != context) {
        held.bubble.reset();
        auto bubble = TRY(TryMake<HelpBubble>());
        TRY(bubble->Initialize(nullptr));
        held.bubble = std::move(bubble);
        held.screen = context;
        // Its layers go with the screen that they are queued on.
        AtGraphicsScreenClose(&ReleaseHelpBubble);
    }
    held.bubble->SetText(text);
    return EFI_SUCCESS;
}

HelpBubble* ShownHelpBubble()
{
    Bubble& held = TheBubble();
    return held.screen == Graphics() ? held.bubble.get() : nullptr;
}

void ReleaseHelpBubble()
{
    TheBubble() = {};
}

void ForgetHelpBubble()
{
    ForgetLeftByEarlierLoad(TheBubble());
}
