/*
 * Draws small items as layers and prepares text for drawing or cutting. Each Create call makes a
 * layer, gives it pixels, and passes it to QueueOneShot, which sets the position and hands over
 * ownership; a failure on the way returns early and frees the layer. The text calls make no layer
 * here: they choose colours for DrawText. The string helpers only copy, and leave the escapes to
 * SplitColorSegments.
 */
#include "render/text/LayerHelpers.h"

#include <algorithm>

#include "render/GraphicsContext.h"
#include "render/Layer.h"
#include "render/Shapes.h"
#include "render/text/TextLayout.h"

namespace {

constexpr StringView GuidPrefix = u"FFSGUID:";
constexpr usize GuidTextLength = 36;
constexpr i32 SeparatorRows = 4;

constexpr u32 FocusedText = 0x00FCFF;
constexpr u32 FocusedBackground = 0x14778A;
constexpr u32 PlainText = 0xFFFFFF;
constexpr TextFlags ControlTextFlags = TextFlags::Left | TextFlags::Middle | TextFlags::SingleLine | TextFlags::Inset |
                                       TextFlags::CentrePositioned | TextFlags::BoxRect;

// Shown once at the next flush, and freed after it.
EFI_STATUS QueueOneShot(std::unique_ptr<Layer> layer, i32 x, i32 y)
{
    // Without a context the layer is freed here with its pixels, as this function owns it.
    if (!Graphics())
        return EFI_NOT_READY;
    layer->x = x;
    layer->y = y;
    layer->callback = LayerCallback::FreeLayerAfterBlit;
    QueueLayer(std::move(layer));
    return EFI_SUCCESS;
}

// Each digit shifts the value by four bits: "1F" gives 1, then 1 x 16 + 15 = 31. One bad digit
// voids the whole. Sixteen digits fill the u64; the callers pass at most twelve.
std::optional<u64> HexNumber(StringView digits)
{
    u64 value = 0;
    for (const char16_t c : digits) {
        const std::optional<u8> digit = HexDigitValue(c);
        if (!digit)
            return std::nullopt;
        value = value << 4 | *digit;
    }
    return value;
}

}  // namespace

EFI_STATUS CreateBoxLayer(i32 x, i32 y, i32 width, i32 height, const BoxColours& colours, i32 radius, BoxStyle style)
{
    std::unique_ptr<Layer> layer;
    TRY(CreateLayer(layer));
    layer->SetPixels(
        TRY(DrawStyledBox({colours.outline, colours.innerOutline, colours.fill, 0}, radius, style, width, height)));
    return QueueOneShot(std::move(layer), x, y);
}

EFI_STATUS CreateLineLayer(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour)
{
    const i32 left = std::min(x0, x1);
    const i32 top = std::min(y0, y1);
    std::unique_ptr<Layer> layer;
    TRY(CreateLayer(layer));
    // Both end points belong to the line, hence the + 1. From (10, 5) to (4, 8) the buffer is 7 by
    // 4 at (4, 5), and the line runs from (6, 0) to (0, 3) inside it.
    auto pixels = TRY(AllocateImageBuffer(std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1));
    DrawLine(pixels.View(), x0 - left, y0 - top, x1 - left, y1 - top, colour);
    layer->SetPixels(std::move(pixels));
    return QueueOneShot(std::move(layer), left, top);
}

EFI_STATUS CreateSeparatorLayer(i32 x, i32 y, i32 width, i32 height)
{
    std::unique_ptr<Layer> layer;
    TRY(CreateLayer(layer));
    auto pixels = TRY(AllocateImageBuffer(width, SeparatorRows));
    const SeparatorColours& colours = CurrentLayoutTable().separatorColours;
    // Row n takes entry n, so separatorColours must hold at least SeparatorRows entries.
    for (i32 row = 0; row < pixels.Height(); ++row)
        std::fill_n(pixels.View().Row(row), pixels.Width(), colours[usize(row)]);
    layer->SetPixels(std::move(pixels));
    layer->composition.keyEnabled = false;
    layer->composition.perPixelAlpha = true;
    // In a row 20 high the bar starts 8 rows down: (20 - 4) / 2.
    return QueueOneShot(std::move(layer), x, y + (height - SeparatorRows) / 2);
}

EFI_STATUS CreateRowIconLayer(i32 x, i32 y, i32 rowHeight)
{
    GraphicsContext* context = Graphics();
    if (!context)
        return EFI_NOT_READY;
    CachedImage& icon = context->imageCache[usize(ImageCacheSlot::RowIcon)];
    // An empty slot means not loaded yet. When the load fails the slot stays empty, and the next
    // call tries again.
    if (icon.pixels.Empty()) {
        auto loaded = TRY(LoadImageByGuid(CurrentLayoutTable().images.rowIcon));
        icon = {std::move(loaded.pixels), loaded.hasAlpha};
    }
    std::unique_ptr<Layer> layer;
    TRY(CreateLayer(layer));
    // A copy, because the layer is freed after it is shown while the cached icon has to serve the
    // next row.
    layer->SetPixels(TRY(PixelImage::CopyOf(icon.pixels.View())));
    // An image with alpha blends by its own pixels; one without it relies on the key colour
    // instead. Just one of the two is on.
    layer->composition.perPixelAlpha = icon.hasAlpha;
    layer->composition.keyEnabled = !icon.hasAlpha;
    return QueueOneShot(std::move(layer), x, y + (rowHeight - icon.pixels.Height()) / 2);
}

EFI_STATUS CreateImageLayerFromGuidText(i32 x, i32 y, StringView text)
{
    if (!text.starts_with(GuidPrefix))
        return EFI_UNSUPPORTED;
    // A help text that only looks like a reference is shown as text by its caller.
    const std::optional<Guid> file = ParseGuidText(text.substr(GuidPrefix.size()));
    if (!file)
        return EFI_UNSUPPORTED;
    // From here on the text is known to be a reference, so a load error goes to the caller as it
    // is.
    auto image = TRY(LoadImageByGuid(*file));
    std::unique_ptr<Layer> layer;
    TRY(CreateLayer(layer));
    layer->SetPixels(std::move(image.pixels));
    layer->composition.perPixelAlpha = image.hasAlpha;
    return QueueOneShot(std::move(layer), x, y);
}

std::optional<Guid> ParseGuidText(StringView text)
{
    // The length is tested first, which keeps the indexing and every substr below within the text.
    if (text.size() < GuidTextLength || text[8] != u'-' || text[13] != u'-' || text[18] != u'-' || text[23] != u'-')
        return std::nullopt;
    const auto data1 = HexNumber(text.substr(0, 8));
    const auto data2 = HexNumber(text.substr(9, 4));
    const auto data3 = HexNumber(text.substr(14, 4));
    const auto data4 = HexNumber(text.substr(19, 4));
    const auto data5 = HexNumber(text.substr(24, 12));
    if (!data1 || !data2 || !data3 || !data4 || !data5)
        return std::nullopt;
    Guid guid{u32(*data1), u16(*data2), u16(*data3), {}};
    // The last eight bytes keep the order in which they are written: a fourth group of 8446 gives
    // 0x84, 0x46.
    guid.data4[0] = u8(*data4 >> 8);
    guid.data4[1] = u8(*data4);
    // The shifts run 40, 32, down to 0, so the leftmost pair of the twelve digits comes first.
    for (usize i = 0; i < 6; ++i)
        guid.data4[2 + i] = u8(*data5 >> (40 - 8 * i));
    return guid;
}

// Attribute 0x1F draws entry 15 on entry 1. For 0x77 the nibbles are equal, and KeyColour stands
// for no background.
EFI_STATUS DrawTextWithAttribute(i32 x, i32 y, StringView text, u16 fontWidth, u16 fontHeight, u8 attribute)
{
    const u8 foreground = attribute & 15;
    const u8 background = attribute >> 4;
    return DrawText(x, y, 0, 0, text, fontWidth, fontHeight, TextFlags::Left, TextColorTable[foreground],
                    foreground == background ? KeyColour : TextColorTable[background]);
}

EFI_STATUS DrawControlText(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight,
                           bool focused, u32 controlFlags)
{
    u32 colour = PlainText;
    u32 background = KeyColour;
    // Tested before the focus, so a grayed-out control keeps its grey text and gets no focus
    // background even while focused.
    if (controlFlags & ControlGrayedOut) {
        colour = GrayedTextColour;
    } else if (focused) {
        colour = FocusedText;
        background = FocusedBackground;
    }
    return DrawText(x, y, width, height, text, fontWidth, fontHeight, ControlTextFlags, colour, background);
}

String GetTextLines(StringView text, u16 first, u16 last)
{
    String lines;
    usize at = 0;
    for (u16 line = 0; line <= last && at < text.size() && text[at] != u'\0'; ++line) {
        // The set is built with a length of 2, since a plain literal would end at its NUL. With no
        // terminator found, min turns npos into the text's end.
        usize end = std::min(text.find_first_of(StringView(u"\n\0", 2), at), text.size());
        if (end < text.size() && text[end] == u'\n')
            ++end;
        if (line >= first)
            lines.append(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

String StripColorEscapes(StringView text, u16 fontWidth, u16 fontHeight)
{
    if (!HoldsTextEscape(text))
        return String(text.substr(0, std::min(text.size(), text.find(u'\0'))));
    String joined;
    // Only the text of each segment is used, so the colours passed here do not matter.
    for (const ColorSegment& segment : SplitColorSegments(text, fontWidth, fontHeight, KeyColour, 0))
        joined += segment.text;
    return joined;
}

String GetFirstSegmentText(StringView text, u16 fontWidth, u16 fontHeight)
{
    // Without an escape the text comes back up to its NUL, trailing blanks included; the trimming
    // below is for escaped text alone.
    if (!HoldsTextEscape(text))
        return String(text.substr(0, std::min(text.size(), text.find(u'\0'))));
    std::vector<ColorSegment> segments = SplitColorSegments(text, fontWidth, fontHeight, KeyColour, 0);
    if (segments.empty())
        return {};
    String first = std::move(segments.front().text);
    while (!first.empty() && first.back() == u' ')
        first.pop_back();
    return first;
}
