#include "core/support/TextColumns.h"

#include "core/support/Protocols.h"
#include "core/support/TextEscapes.h"
#include "uefi/HiiFont.h"

namespace {

constexpr usize CodePoints = 0x10000;
// The firmware font's narrow glyph: one text column.
constexpr usize NarrowGlyphPixels = 8;

// The width in pixels of every character met so far, as a signed byte; 0 while it is not known. Measuring runs for
// every row that is drawn, so each character asks the font once. The table lives as long as the driver, so it is
// part of the image rather than a block of the pool: zeroed data, which takes no room in the image file.
[[gnu::section(".bss")]] constinit std::array<i8, CodePoints> glyphWidths{};

struct FontImage {
    EfiImageOutput* image = nullptr;

    ~FontImage()
    {
        if (image) {
            FreePool(image->image.bitmap);
            FreePool(image);
        }
    }
};

// Records the width of the character's glyph, or that of the blank when the font has none for it. False when not
// even the blank can be measured.
bool LearnGlyphWidth(char16_t character)
{
    EfiHiiFontProtocol* font = FindProtocol<EfiHiiFontProtocol>();
    if (!font)
        return false;
    for (const char16_t c : {character, u' '}) {
        FontImage glyph;
        const EFI_STATUS status = font->GetGlyph(font, c, nullptr, &glyph.image, nullptr);
        // Firmware answers a character that its font lacks with a warning or with an error, depending on its make.
        if (Failed(status) || status == EFI_WARN_UNKNOWN_GLYPH || !glyph.image)
            continue;
        const auto width = static_cast<i8>(glyph.image->width & 0xFF);
        glyphWidths[c] = width;
        glyphWidths[character] = width;
        return true;
    }
    return false;
}

// The length of the escape at the start of the text; 0 when it begins with none. An escape that is never closed
// takes the rest of the text, which shows nothing of it.
usize EscapeLength(StringView text)
{
    if (text.size() < 2 || text[0] != EscapeCharacter || (text[1] != u'[' && text[1] != u'{'))
        return 0;
    const usize close = text.find(text[1] == u'[' ? u'm' : u'#', 2);
    return close == StringView::npos ? text.size() : close + 1;
}

}  // namespace

usize MeasureTextWidth(StringView text)
{
    text = text.substr(0, text.find(u'\0'));
    i64 pixels = 0;
    // The escapes are stepped over in place: this runs for every row that is drawn, and copies nothing.
    for (usize at = 0; at < text.size(); ++at) {
        if (const usize escape = EscapeLength(text.substr(at))) {
            at += escape - 1;
            continue;
        }
        const char16_t c = text[at];
        // Without the font the width is what has been measured up to here.
        if (glyphWidths[c] == 0 && !LearnGlyphWidth(c))
            break;
        pixels += glyphWidths[c];
    }
    return pixels <= 0 ? 0 : static_cast<usize>(pixels) / NarrowGlyphPixels * TextColumnWidth;
}

usize CountTextColumns(StringView text)
{
    return MeasureTextWidth(text) / TextColumnWidth;
}

bool IsWideGlyph(char16_t character)
{
    return CountTextColumns(StringView(&character, 1)) == 2;
}

u16 FitCharsInWidth(StringView text, usize columns)
{
    text = text.substr(0, text.find(u'\0'));
    usize count = 0;
    usize used = 0;
    for (usize at = 0; at < text.size();) {
        // Escapes take no room, and go with the characters before them.
        if (const usize escape = EscapeLength(text.substr(at))) {
            count += escape;
            at += escape;
            continue;
        }
        const usize width = CountTextColumns(text.substr(at, 1));
        if (used + width > columns)
            break;
        used += width;
        ++count;
        ++at;
    }
    return static_cast<u16>(std::min<usize>(count, 0xFFFF));
}

bool FirmwareFontDraws(StringView text)
{
    EfiHiiFontProtocol* font = FindProtocol<EfiHiiFontProtocol>();
    if (!font)
        return false;
    for (usize at = 0; at < text.size(); ++at) {
        if (const usize escape = EscapeLength(text.substr(at))) {
            at += escape - 1;
            continue;
        }
        const char16_t character = text[at];
        // Line ends and the like are no glyphs, and every firmware font has ASCII: most texts ask for nothing.
        if (character < 0x80)
            continue;
        FontImage glyph;
        const EFI_STATUS status = font->GetGlyph(font, character, nullptr, &glyph.image, nullptr);
        if (Failed(status) || status == EFI_WARN_UNKNOWN_GLYPH)
            return false;
    }
    return true;
}

void FreeGlyphWidths()
{
    glyphWidths.fill(0);
}

Result<FirmwareTextBitmap> RenderStringToBitmap(const String& text, u32 foreground, u32 background)
{
    EfiHiiFontProtocol* font = TRY(LocateProtocol<EfiHiiFontProtocol>());
    const auto pixel = [](u32 colour) {
        return EfiGraphicsOutputBltPixel{static_cast<u8>(colour), static_cast<u8>(colour >> 8),
                                         static_cast<u8>(colour >> 16), 0};
    };
    EfiFontDisplayInfo display{};
    display.foregroundColor = pixel(foreground);
    display.backgroundColor = pixel(background);
    display.fontInfoMask = FontInfoMask::SystemFont | FontInfoMask::SystemSize | FontInfoMask::SystemStyle;

    // The first pass lets the font size the first line; the second draws it into a bitmap of that size.
    usize width = 0;
    usize height = 0;
    {
        FontImage measured;
        EfiHiiRowInfo* rows = nullptr;
        usize rowCount = 0;
        const EFI_STATUS status = font->StringToImage(font, HiiOutFlags::Wrap, text.c_str(), &display, &measured.image,
                                                      0, 0, &rows, &rowCount, nullptr);
        if (rows && rowCount != 0 && measured.image) {
            width = std::min<usize>(rows[0].lineWidth, measured.image->width);
            height = std::min<usize>(rows[0].lineHeight, measured.image->height);
        }
        FreePool(rows);
        TRY(status);
    }
    FirmwareTextBitmap bitmap;
    if (width == 0 || height == 0)
        return bitmap;
    bitmap.pixels = TRY(PoolArray<u32>::Allocate(width * height));
    bitmap.width = width;
    bitmap.height = height;
    EfiImageOutput output{static_cast<u16>(width), static_cast<u16>(height), {}};
    output.image.bitmap = reinterpret_cast<EfiGraphicsOutputBltPixel*>(bitmap.pixels.data());
    EfiImageOutput* target = &output;
    TRY(font->StringToImage(font, HiiOutFlags::Wrap, text.c_str(), &display, &target, 0, 0, nullptr, nullptr, nullptr));
    return bitmap;
}
