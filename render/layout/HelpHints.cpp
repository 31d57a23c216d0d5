/*
 * Keeps two layers, the QR code's image and its hint text, in one static holder that showing,
 * releasing and forgetting share. A null pointer there means that the layer has yet to be made, so
 * showing either builds and queues a layer or marks the present one dirty. The text is loaded and
 * rendered anew at each showing, while the image is loaded only with its layer.
 */
#include "render/layout/HelpHints.h"

#include <algorithm>

#include "core/support/EarlierLoad.h"
#include "core/support/HiiStrings.h"
#include "render/GraphicsContext.h"
#include "render/layout/LayoutTable.h"
#include "render/layout/ThemeImages.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "strings/Help.h"

namespace {

// The hint wraps within its box, from the top left.
constexpr TextFlags HintFlags = TextFlags::Left | TextFlags::Top | TextFlags::Wrap;
constexpr u32 HintColour = 0xFFFFFF;

// One struct for both, so that ForgetQrCodeHint can hand them over in a single call.
struct QrHintLayers {
    std::unique_ptr<Layer> image;
    std::unique_ptr<Layer> text;
};

QrHintLayers& Hint()
{
    static QrHintLayers layers;
    return layers;
}

}  // namespace

EFI_STATUS ShowQrCodeHint()
{
    GraphicsContext* context = Graphics();
    if (!context || !context->layout)
        return EFI_NOT_READY;
    const QrHintLayout& layout = context->layout->qrHint;
    QrHintLayers& hint = Hint();
    EFI_STATUS result = EFI_SUCCESS;
    if (hint.image) {
        hint.image->dirty = true;
    } else {
        result = CreateLayer(hint.image);
        // Tests the pointer, not the status, which is kept for the return value.
        if (hint.image) {
            hint.image->x = layout.imageX;
            hint.image->y = layout.imageY;
            hint.image->composition.keyEnabled = false;
            hint.image->callback = LayerCallback::ClearDirtyAfterBlit;
            // Without its image the hint goes without the code.
            if (auto image = LoadImageByGuid(ThemeQrCode)) {
                hint.image->composition.perPixelAlpha = image->hasAlpha;
                hint.image->SetPixels(std::move(image->pixels));
                QueueLayer(*hint.image);
            }
        }
    }
    const String text = LoadHiiString(Str::QrCodeHint);
    if (hint.text) {
        hint.text->dirty = true;
        // Emptied first, so that the earlier text does not stay if the rendering below yields no
        // pixels.
        hint.text->SetPixels({});
    } else {
        // Ends the call with the image layer's status, not this one.
        if (Failed(CreateLayer(hint.text)))
            return result;
        hint.text->x = layout.text.x;
        hint.text->y = layout.text.y;
        hint.text->composition.keyEnabled = false;
        hint.text->composition.perPixelAlpha = true;
        hint.text->callback = LayerCallback::ClearDirtyAfterBlit;
        QueueLayer(*hint.text);
    }
    if (auto pixels = RenderTextBuffer(text, context->fontWidth, context->fontHeight, HintFlags, KeyColour, HintColour,
                                       layout.text.width, layout.text.height))
        hint.text->SetPixels(std::move(*pixels));
    return result;
}

// The reset pointers are null again, so a later ShowQrCodeHint builds both layers anew from the
// layout then current.
void ReleaseQrCodeHint()
{
    Hint().image.reset();
    Hint().text.reset();
}

void ForgetQrCodeHint()
{
    ForgetLeftByEarlierLoad(Hint());
}
