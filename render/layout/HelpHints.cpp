#include "render/layout/HelpHints.h"

#include <algorithm>

#include "core/support/HiiStrings.h"
#include "render/GraphicsContext.h"
#include "render/layout/LayoutTable.h"
#include "render/layout/ThemeImages.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "strings/Help.h"

namespace {

constexpr StringId NoString = 0xFFFF;
// The hint wraps within its box, from the top left.
constexpr TextFlags HintFlags = TextFlags::Left | TextFlags::Top | TextFlags::Wrap;
constexpr u32 HintColour = 0xFFFFFF;
// A box keeps this much of the screen free beside its margin.
constexpr i32 ScreenMargin = 20;

struct QrHintLayers {
    std::unique_ptr<Layer> image;
    std::unique_ptr<Layer> text;
};

QrHintLayers& Hint()
{
    static QrHintLayers layers;
    return layers;
}

bool HasText(StringId id)
{
    return id != 0 && id != NoString;
}

}  // namespace

std::vector<StringView> MessageLines(StringView message)
{
    std::vector<StringView> lines;
    usize start = 0;
    while (start < message.size()) {
        usize end = message.find_first_of(u"\r\n", start);
        if (end == StringView::npos)
            end = message.size();
        lines.push_back(message.substr(start, end - start));
        start = message.find_first_not_of(u"\r\n", end);
        if (start == StringView::npos)
            break;
    }
    return lines;
}

MessageBoxSize SizeMessageBox(const MessageBoxText& text, const std::function<i32(i32 bodyWidth)>& bodyHeight)
{
    const GraphicsContext* context = Graphics();
    if (!context || !context->layout)
        return {};
    const MessageBoxLayout& layout = context->layout->messageBox;
    i32 widest = 0;
    if (HasText(text.title)) {
        const String title = LoadHiiString(text.package, text.title);
        widest = GetStringPixelWidth(title, text.fontWidth, text.fontHeight);
    }
    if (HasText(text.message)) {
        const String message = LoadHiiString(text.package, text.message);
        for (const StringView line : MessageLines(message))
            widest = std::max(widest, GetStringPixelWidth(line, text.bodyFontWidth, text.bodyFontHeight));
    }
    MessageBoxSize size;
    size.bodyWidth = widest;
    size.bodyHeight = bodyHeight ? bodyHeight(widest) : 0;
    size.width = layout.leftMargin + layout.rightMargin + size.bodyWidth;
    size.height =
        layout.extraHeight + layout.bottom + layout.bodyGap + layout.top + context->lineHeight + size.bodyHeight;
    size.width = std::min(size.width, context->width - layout.rightMargin - ScreenMargin);
    size.width = std::max<i32>(size.width, layout.minimumWidth);
    return size;
}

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
        hint.text->SetPixels({});
    } else {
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

void ReleaseQrCodeHint()
{
    Hint().image.reset();
    Hint().text.reset();
}
