#include "render/text/TextRendering.h"

#include <algorithm>

#include "core/support/TextEscapes.h"
#include "render/GraphicsContext.h"
#include "render/Layer.h"
#include "render/Shapes.h"
#include "render/text/TextLayout.h"

namespace {

// The string package marks characters of double width with these; they are never drawn.
constexpr char16_t WideMark = 0xFFF0;
constexpr char16_t NarrowMark = 0xFFF1;
constexpr u32 PositionedBackground = 0x3C3C3C;
// An escape's numbers are few; a longer run of digits and separators is no escape.
constexpr usize MaxPositionEscape = 32;

// A line is this much taller than its font; an Inset text starts this far in, and its layer is as much wider.
constexpr i32 LineLeading = 6;
constexpr i32 TextInset = 2;

constexpr i32 LinePitch(u16 fontHeight)
{
    return fontHeight + LineLeading;
}

StringView UpToTerminator(StringView text)
{
    return text.substr(0, std::min(text.size(), text.find(u'\0')));
}

bool IsWidthMark(char16_t c)
{
    return c == WideMark || c == NarrowMark;
}

// The text with "..." after what fits four characters short of `fit`; with fewer than four, what fits.
String CutWithEllipsis(StringView text, usize fit)
{
    constexpr usize EllipsisRoom = 4;
    if (fit < EllipsisRoom)
        return String(text.substr(0, fit));
    String cut(text.substr(0, fit - EllipsisRoom));
    cut += u"...";
    return cut;
}

void DrawBoxOutline(Surface pixels, TextFlags flags, u32 colour)
{
    const Rect all = pixels.Bounds();
    if (Has(flags, TextFlags::BoxRect))
        DrawRect(pixels, all, colour);
    else if (Has(flags, TextFlags::BoxRounded))
        DrawRoundedRect(pixels, all, 0, colour);
    else if (Has(flags, TextFlags::BoxTopRounded))
        DrawTopRoundedRect(pixels, all, 0, colour);
    else
        DrawBottomRoundedRect(pixels, all, 0, colour);
}

// The lines of a text as RenderTextBuffer lays them out.
struct Lines {
    String wrapped;    // A wrap of the text, or empty.
    StringView given;  // A line list of the caller's.
    usize count = 0;
    std::optional<TextImage> single;  // The one line, rendered at once.

    // The lines, each ended by NUL or LF. Taken from `wrapped` when asked for, as a short wrap lives inside the
    // string itself, which moves with the record.
    StringView List() const { return wrapped.empty() ? given : StringView(wrapped); }
};

Result<Lines> PrepareLines(StringView text, u16 fontWidth, u16 fontHeight, TextFlags flags, u32 colour, i32 width)
{
    Lines lines;
    if (Has(flags, TextFlags::LineList)) {
        lines.given = text;
        lines.count = CountLines(text);
    } else if (Has(flags, TextFlags::Wrap) && width != 0) {
        LineList wrap = WrapTextByPixels(text, fontWidth, fontHeight, u64(std::max(width, 0)));
        lines.wrapped = std::move(wrap.text);
        lines.count = wrap.count;
    } else {
        lines.count = 1;
        lines.single = TRY(RenderString(text, fontWidth, fontHeight, colour));
    }
    return lines;
}

EFI_STATUS LayOut(Lines& lines, u16 fontWidth, u16 fontHeight, TextFlags flags, u32 colour, bool blend, Surface buffer)
{
    const i32 pitch = LinePitch(fontHeight);
    const i32 textHeight = i32(lines.count) * pitch;
    i32 yOffset = (buffer.height - textHeight) / 2;
    if (Has(flags, TextFlags::Top) || buffer.height == pitch)
        yOffset = 0;
    else if (Has(flags, TextFlags::Bottom))
        yOffset = buffer.height - textHeight;

    usize at = 0;
    for (usize i = 0; i < lines.count; ++i) {
        TextImage image;
        if (lines.single) {
            image = std::move(*lines.single);
        } else {
            const StringView line = LineAt(lines.List(), at);
            at += line.size() + 1;
            image = TRY(RenderString(line, fontWidth, fontHeight, colour));
        }
        i32 x = Has(flags, TextFlags::Inset) ? TextInset : 0;
        if (Has(flags, TextFlags::Centred))
            x = (buffer.width - image.Width()) / 2;
        else if (Has(flags, TextFlags::Right))
            x = buffer.width - image.Width();
        if (i64(i + 1) * pitch + yOffset > buffer.height)
            break;
        BlendBufferRect(image.pixels.View(), blend, buffer, x, i32(i) * pitch + yOffset + fontHeight - image.ascent);
    }
    return EFI_SUCCESS;
}

// The layers of one drawing call, queued together once every one of them could be made: a call that fails shows
// nothing of its text.
class PendingLayers {
public:
    EFI_STATUS Add(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight, u32 background,
                   u32 colour, TextFlags flags);
    EFI_STATUS AddLine(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight,
                       TextFlags flags, u32 colour, u32 background);
    EFI_STATUS AddSegments(std::vector<ColorSegment> segments, i32 x, i32 y, i32 width, i32 height, u16 fontWidth,
                           u16 fontHeight, TextFlags flags);

    EFI_STATUS Queue()
    {
        for (std::unique_ptr<Layer>& layer : layers_)
            QueueLayer(std::move(layer));
        return EFI_SUCCESS;
    }

private:
    std::vector<std::unique_ptr<Layer>> layers_;
};

}  // namespace

constinit const std::array<u32, 16> TextColorTable{
    0x000000, 0x000098, 0x009800, 0x009898, 0x980000, 0x980098, 0x804000, 0x989898,
    0x101010, 0x1010FF, 0x10FF10, 0xE0FFFF, 0xFF1010, 0xFF10F0, 0xFFFF10, 0xFFFFFF,
};

Result<PixelImage> AllocateImageBuffer(i32 width, i32 height)
{
    return PixelImage::Allocate(width, height, KeyColour);
}

void DrawStyledBox(const BoxColours& colours, i32 radius, BoxStyle style, Surface pixels)
{
    if (Has(style, BoxStyle::Solid)) {
        for (i32 row = 0; row < pixels.height; ++row)
            DrawHLine(pixels, 0, row, pixels.width, colours.outline);
        return;
    }
    const Rect all = pixels.Bounds();
    DrawBoxOutline(pixels, all, radius, style, colours.outline);
    if (Has(style, BoxStyle::InnerOutline))
        DrawBoxOutline(pixels, {1, 1, all.width - 2, all.height - 2}, radius - 1, style, colours.innerOutline);
    const u32 boundary = Has(style, BoxStyle::InnerOutline) ? colours.innerOutline : colours.outline;
    if (Has(style, BoxStyle::Fill))
        FillToBoundary(pixels, all, colours.fill, boundary);
    else if (Has(style, BoxStyle::GradientDown))
        FillGradientToBoundary(pixels, colours.fill, colours.fillStep, boundary, GradientDirection::Downwards);
    else if (Has(style, BoxStyle::GradientUp))
        FillGradientToBoundary(pixels, colours.fill, colours.fillStep, boundary, GradientDirection::Upwards);
}

Result<PixelImage> DrawStyledBox(const BoxColours& colours, i32 radius, BoxStyle style, i32 width, i32 height)
{
    auto pixels = TRY(AllocateImageBuffer(width, height));
    DrawStyledBox(colours, radius, style, pixels.View());
    return pixels;
}

Result<TextImage> RenderStringImage(StringView text, u16 fontWidth, u16 fontHeight, u32 background, u32 colour)
{
    TextImage image = TRY(RenderString(text, fontWidth, fontHeight, colour));
    image.background = background;
    if (ColorsDiffer(background, KeyColour))
        for (u32& pixel : image.pixels.Pixels())
            pixel = (pixel & ~ColourMask) | AlphaBlendPixel(colour, background, AlphaOf(pixel));
    return image;
}

Result<PixelImage> RenderTextBuffer(StringView text, u16 fontWidth, u16 fontHeight, TextFlags flags, u32 background,
                                    u32 colour, i32 width, i32 height)
{
    fontWidth = ResolveFontWidth(fontWidth);
    fontHeight = ResolveFontHeight(fontHeight);
    Lines lines = TRY(PrepareLines(text, fontWidth, fontHeight, flags, colour, width));
    if (lines.single) {
        width = std::max(width, lines.single->Width());
        height = std::max(height, LinePitch(fontHeight));
    } else if (Has(flags, TextFlags::Wrap) && !Has(flags, TextFlags::LineList) && height == 0) {
        height = LinePitch(fontHeight) * i32(lines.count);
    }
    auto buffer = TRY(AllocateImageBuffer(width, height));
    // Over a real background the text is blended, box or not: copied, its edges would be a block of its own colour.
    bool blend = false;
    if (ColorsDiffer(background, KeyColour)) {
        if (Has(flags, TextFlags::AnyBox)) {
            DrawBoxOutline(buffer.View(), flags, background);
            FillToBoundary(buffer.View(), buffer.View().Bounds(), background, background);
        } else {
            buffer.Fill(background & ColourMask);
        }
        blend = true;
    }
    TRY(LayOut(lines, fontWidth, fontHeight, flags, colour, blend, buffer.View()));
    return buffer;
}

EFI_STATUS RenderTextBuffer(StringView text, u16 fontWidth, u16 fontHeight, TextFlags flags, u32 background, u32 colour,
                            Surface buffer)
{
    fontWidth = ResolveFontWidth(fontWidth);
    fontHeight = ResolveFontHeight(fontHeight);
    Lines lines = TRY(PrepareLines(text, fontWidth, fontHeight, flags, colour, buffer.width));
    bool blend = Has(flags, TextFlags::BlendOntoBuffer);
    if (ColorsDiffer(background, KeyColour) && Has(flags, TextFlags::AnyBox)) {
        DrawBoxOutline(buffer, flags, background);
        FillToBoundary(buffer, buffer.Bounds(), background, background);
        blend = true;
    }
    return LayOut(lines, fontWidth, fontHeight, flags, colour, blend, buffer);
}

EFI_STATUS PendingLayers::Add(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight,
                              u32 background, u32 colour, TextFlags flags)
{
    if (!Has(flags, TextFlags::LineList))
        text = UpToTerminator(text);
    if (text.empty() || (Has(flags, TextFlags::LineList) && CountLines(text) == 0))
        return EFI_SUCCESS;
    if (!Graphics())
        return EFI_NOT_READY;
    std::unique_ptr<Layer> layer;
    TRY(CreateLayer(layer));
    if (Has(flags, TextFlags::Inset))
        width += TextInset;
    layer->SetPixels(TRY(RenderTextBuffer(text, fontWidth, fontHeight, flags, background, colour, width, height)));
    layer->composition.keyEnabled = false;
    layer->composition.perPixelAlpha = !ColorsDiffer(background, KeyColour);
    layer->x = x;
    layer->y = y;
    layer->callback = LayerCallback::FreeLayerAfterBlit;
    layers_.push_back(std::move(layer));
    return EFI_SUCCESS;
}

EFI_STATUS PendingLayers::AddLine(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight,
                                  TextFlags flags, u32 colour, u32 background)
{
    text = UpToTerminator(text);
    if (Has(flags, TextFlags::SingleLine) && width >= 0) {
        const usize fit = FitCharsInPixelWidth(text, fontWidth, fontHeight, u64(width));
        if (fit < text.size()) {
            const String cut = CutWithEllipsis(text, fit);
            return Add(x, y, width, height, cut, fontWidth, fontHeight, background, colour, flags);
        }
    }
    return Add(x, y, width, height, text, fontWidth, fontHeight, background, colour, flags);
}

EFI_STATUS CreateTextLayer(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight,
                           u32 background, u32 colour, TextFlags flags)
{
    PendingLayers layers;
    TRY(layers.Add(x, y, width, height, text, fontWidth, fontHeight, background, colour, flags));
    return layers.Queue();
}

EFI_STATUS DrawTextLine(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight,
                        TextFlags flags, u32 colour, u32 background)
{
    PendingLayers layers;
    TRY(layers.AddLine(x, y, width, height, text, fontWidth, fontHeight, flags, colour, background));
    return layers.Queue();
}

std::optional<PositionEscape> ParsePositionEscape(StringView text)
{
    if (text.size() < 4 || text[0] != EscapeCharacter || text[1] != u'{' || text[2] == u'\0')
        return std::nullopt;
    PositionEscape escape{.code = text[2]};
    u32 number = 0;
    for (usize at = 3; at < text.size() && at < MaxPositionEscape; ++at) {
        const char16_t c = text[at];
        if (c == u'#' || c == u';') {
            escape.values.push_back(number);
            number = 0;
            if (c == u'#') {
                escape.length = at + 1;
                return escape;
            }
        } else if (IsDigit(c)) {
            number = number * 10 + u32(c - u'0');
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool HoldsTextEscape(StringView text)
{
    text = UpToTerminator(text);
    for (usize at = text.find(EscapeCharacter); at != StringView::npos; at = text.find(EscapeCharacter, at + 1))
        if (ParseColorEscape(text.substr(at)) || ParsePositionEscape(text.substr(at)))
            return true;
    return false;
}

std::vector<ColorSegment> SplitColorSegments(StringView text, u16 fontWidth, u16 fontHeight, u32 background, u32 colour)
{
    (void)fontHeight;
    text = UpToTerminator(text);
    fontWidth = ResolveFontWidth(fontWidth);
    std::vector<ColorSegment> segments;
    String run;
    u32 current = colour;
    std::optional<i32> pendingX;
    bool escapeSeen = false;
    const auto emit = [&] {
        segments.push_back({run, background, current, pendingX});
        run.clear();
        pendingX.reset();
    };
    for (usize at = 0; at < text.size(); ++at) {
        const char16_t c = text[at];
        if (IsWidthMark(c))
            continue;
        const StringView rest = text.substr(at);
        const std::optional<ColorEscape> colourEscape = ParseColorEscape(rest);
        const std::optional<PositionEscape> positionEscape = colourEscape ? std::nullopt : ParsePositionEscape(rest);
        if (!colourEscape && !positionEscape) {
            run.push_back(c);
            continue;
        }
        escapeSeen = true;
        if (!run.empty())
            emit();
        if (colourEscape) {
            if (!colourEscape->second) {
                current = colour;
            } else {
                constexpr std::array<u8, 8> Codes = ForegroundColourCodes;
                const auto found = std::ranges::find(Codes, *colourEscape->second);
                u32 index = found == Codes.end() ? 0 : u32(found - Codes.begin());
                if (const u8 attribute = colourEscape->first.value_or(0); attribute != 0xFF)
                    index = (index & 0xF7) | u32(attribute) * 8;
                current = TextColorTable[index % 16];
            }
            at += colourEscape->length - 1;
        } else {
            if (positionEscape->code == u'p' && fontWidth != 0 && !positionEscape->values.empty())
                pendingX = i32(u64(positionEscape->values.front()) * fontWidth /
                               u64(CurrentLayoutTable().controls.positionColumnWidth));
            at += positionEscape->length - 1;
        }
    }
    if (escapeSeen && !run.empty())
        emit();
    return segments;
}

EFI_STATUS PendingLayers::AddSegments(std::vector<ColorSegment> segments, i32 x, i32 y, i32 width, i32 height,
                                      u16 fontWidth, u16 fontHeight, TextFlags flags)
{
    i32 runningX = x;
    for (ColorSegment& segment : segments) {
        if (segment.x)
            runningX = *segment.x;
        i32 segmentWidth = GetStringPixelWidth(segment.text, fontWidth, fontHeight);
        const i32 space = x + width - runningX;
        if (Has(flags, TextFlags::SingleLine) && segmentWidth > space) {
            const usize fit = FitCharsInPixelWidth(segment.text, fontWidth, fontHeight, u64(std::max(space, 0)));
            segment.text = CutWithEllipsis(segment.text, fit);
            segmentWidth = GetStringPixelWidth(segment.text, fontWidth, fontHeight);
        }
        u32 background = segment.background;
        if (segment.x && Has(flags, TextFlags::CentrePositioned)) {
            if (!ColorsDiffer(background, KeyColour))
                background = PositionedBackground;
            flags = (flags & ~TextFlags::Left) | TextFlags::Centred;
        }
        TRY(Add(runningX, y, space, height, segment.text, fontWidth, fontHeight, background, segment.colour, flags));
        runningX += segmentWidth;
    }
    return EFI_SUCCESS;
}

EFI_STATUS DrawTextSegments(std::vector<ColorSegment> segments, i32 x, i32 y, i32 width, i32 height, u16 fontWidth,
                            u16 fontHeight, TextFlags flags)
{
    PendingLayers layers;
    TRY(layers.AddSegments(std::move(segments), x, y, width, height, fontWidth, fontHeight, flags));
    return layers.Queue();
}

EFI_STATUS DrawText(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight,
                    TextFlags flags, u32 colour, u32 background)
{
    text = UpToTerminator(text);
    if (!HoldsTextEscape(text))
        return DrawTextLine(x, y, width, height, text, fontWidth, fontHeight, flags, colour, background);
    const u16 lineHeight = ResolveFontHeight(fontHeight);
    LineList lines{String(LineAt(text, 0)) + u'\0', 1};
    if (!Has(flags, TextFlags::SingleLine))
        // A box of no width, as console-coloured text has, takes its lines as they are.
        lines = WrapTextByPixels(text, fontWidth, fontHeight, width > 0 ? u64(width) : ~u64(0));
    const i32 boxHeight = CurrentLayoutTable().controls.rowHeight;
    PendingLayers layers;
    usize at = 0;
    for (i32 i = 0; i < lines.count; ++i) {
        const StringView line = LineAt(lines.text, at);
        at += line.size() + 1;
        const i32 top = y + i * LinePitch(lineHeight);
        std::vector<ColorSegment> segments = SplitColorSegments(line, fontWidth, fontHeight, background, colour);
        if (segments.empty())
            TRY(layers.AddLine(x, top, width, boxHeight, line, fontWidth, fontHeight, flags, colour, background));
        else
            TRY(layers.AddSegments(std::move(segments), x, top, width, boxHeight, fontWidth, fontHeight, flags));
    }
    return layers.Queue();
}

EFI_STATUS CreateEditFieldLayer(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight,
                                const EditField& field)
{
    constexpr u32 Black = 0x000000;
    constexpr u32 FocusOutline = 0x008E99;
    constexpr u32 FieldGrey = 0xE6E6E6;
    constexpr u32 SelectedText = 0x00FCFF;
    constexpr u32 SelectionBar = 0x14778A;
    constexpr u32 ThemedText = 0xC8C8C8;
    constexpr u32 White = 0xFFFFFF;
    constexpr u32 FieldCaret = 0x070603;

    GraphicsContext* context = Graphics();
    if (!context)
        return EFI_NOT_READY;
    text = UpToTerminator(text);
    fontWidth = ResolveFontWidth(fontWidth);
    fontHeight = ResolveFontHeight(fontHeight);
    const ControlMetrics& layout = CurrentLayoutTable().controls;
    std::unique_ptr<Layer> layer;
    TRY(CreateLayer(layer));

    u32 caretColour = SelectedText;
    i32 caretX = 0;
    i32 caretY = 0;
    if (!field.themed) {
        auto pixels = TRY(AllocateImageBuffer(width, height));
        const Surface view = pixels.View();
        DrawRect(view, view.Bounds(), Black);
        u32 boundary = Black;
        if (field.focused) {
            DrawRect(view, {1, 1, width - 2, height - 2}, FocusOutline);
            boundary = FocusOutline;
        }
        FillToBoundary(view, view.Bounds(), FieldGrey, boundary);
        caretColour = FieldCaret;
        if (!text.empty()) {
            const TextImage image =
                field.plain ? TRY(RenderStringImage(text, fontWidth, fontHeight, FieldGrey, Black))
                            : TRY(RenderStringImage(text, fontWidth, fontHeight, SelectionBar, SelectedText));
            PutBufferRect(image.pixels.View(), view, layout.textInsetX,
                          (height - fontHeight - LineLeading) / 2 - image.ascent + fontHeight);
            caretX = layout.textInsetX;
        }
        layer->SetPixels(std::move(pixels));
    } else {
        CachedImage& cached = context->imageCache[usize(ImageCacheSlot::EditField)];
        if (cached.pixels.Empty()) {
            auto loaded = TRY(LoadImageByGuid(CurrentLayoutTable().images.editField));
            cached = {std::move(loaded.pixels), loaded.hasAlpha};
        }
        auto pixels = TRY(PixelImage::CopyOf(cached.pixels.View()));
        const Surface view = pixels.View();
        layer->composition.perPixelAlpha = cached.hasAlpha;
        u32 colour = field.plain ? ThemedText : SelectedText;
        if (field.colourIndex != 0)
            colour = TextColorTable[field.colourIndex & 15];
        caretY = layout.editTextY;
        if (!text.empty()) {
            const TextImage image = TRY(RenderStringImage(text, fontWidth, fontHeight, KeyColour, colour));
            i32 textX = layout.editTextX;
            if (field.plain) {
                caretColour = SelectedText;
                if (!field.focused)
                    textX = (view.width - image.Width()) / 2;
            } else {
                caretColour = White;
                // The selected text stands on a bar of the focus colour, a margin wider and taller than itself.
                const i32 margin = layout.selectionMargin;
                const Rect bar{layout.editTextX - margin, (view.height - image.Height()) / 2 + layout.editTextY - 2,
                               image.Width() + 2 * margin, image.Height() + 2 * margin};
                FillRect(view.Sub(bar), SelectionBar);
            }
            const i32 textY =
                (view.height - fontHeight - LineLeading) / 2 + layout.editTextY - image.ascent + fontHeight;
            BlendBufferRect(image.pixels.View(), true, view, textX, textY);
            caretX = textX;
        }
        layer->SetPixels(std::move(pixels));
    }

    if (field.showCaret) {
        const std::vector<i32> offsets = GetGlyphOffsets(text, fontWidth, fontHeight);
        const usize caret = usize(std::clamp<i32>(field.caret, 0, i32(text.size())));
        const i32 at = text.empty() ? layout.editTextX : offsets[caret] + caretX;
        const Surface view = layer->Pixels();
        DrawVLine(view, at, (view.height - fontHeight + 2) / 2 + caretY, fontHeight - 2, caretColour);
    }
    if (layer->composition.perPixelAlpha)
        layer->composition.keyEnabled = false;
    layer->x = x;
    layer->y = y;
    layer->callback = LayerCallback::FreeLayerAfterBlit;
    QueueLayer(std::move(layer));
    return EFI_SUCCESS;
}

u16 CharIndexFromX(StringView text, u16 fontWidth, u16 fontHeight, u32 originX, u32 x)
{
    text = UpToTerminator(text);
    const std::vector<i32> offsets = GetGlyphOffsets(text, fontWidth, fontHeight);
    const i32 relative = u16(x - originX);
    usize index = 0;
    while (index < text.size() && offsets[index + 1] <= relative)
        ++index;
    if (index == text.size())
        return u16(index);
    const i32 middle = offsets[index] + (offsets[index + 1] - offsets[index]) / 2;
    return u16(relative > middle ? index + 1 : index);
}
