/*
 * Implements the HII Font protocol with one built-in font, drawing text into bitmaps or onto the
 * display. StringIdToImage fetches its string from the HII database and hands it to StringToImage,
 * which has Lay place the characters and DrawGlyph paint them through a callback that clips each
 * pixel. Images, bitmaps, row tables and font descriptions come from the Boot's pool and pass to
 * the caller. The display is also told the text of each row, so that it knows the words as well as
 * the pixels.
 */
#include "tests/firmware/HiiFont.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/firmware/Boot.h"
#include "tests/firmware/Glyphs.h"
#include "tests/firmware/Machine.h"

namespace hosted {

namespace {

constexpr usize Baseline = 15;
constexpr EfiGraphicsOutputBltPixel DefaultForeground{0xFF, 0xFF, 0xFF, 0};
constexpr EfiGraphicsOutputBltPixel DefaultBackground{0x00, 0x00, 0x00, 0};
constexpr char16_t FontName[] = u"Hosted Fixed";
// What GetFontInfo answers to say which font it means; there is only one.
constinit u8 theFont = 0;

struct Colors {
    EfiGraphicsOutputBltPixel foreground;
    EfiGraphicsOutputBltPixel background;
};

// The two colors are chosen separately: with only SystemForeground set, the text is in the default
// white on the background that the caller gave. Without any info it is white on black.
Colors ColorsOf(const EfiFontDisplayInfo* info)
{
    if (!info)
        return {DefaultForeground, DefaultBackground};
    return {Has(info->fontInfoMask, FontInfoMask::SystemForeground) ? DefaultForeground : info->foregroundColor,
            Has(info->fontInfoMask, FontInfoMask::SystemBackground) ? DefaultBackground : info->backgroundColor};
}

// Where the characters of a string go: a line for each line break, and for each wrap when asked to wrap.
struct Layout {
    struct Placed {
        usize index;
        usize x;  // From the start of its line, in pixels.
        usize line;
    };
    std::vector<Placed> placed;
    std::vector<EfiHiiRowInfo> rows;
};

// Only works out positions and draws nothing. Line breaks get a row but no placed character. "ab",
// a newline and "cd" give rows 0 to 1 and 3 to 4, the end index being the row's last character and
// not the one after it.
Layout Lay(std::u16string_view text, HiiOutFlags flags, usize width)
{
    Layout layout;
    usize x = 0;
    usize line = 0;
    usize start = 0;
    // Takes the row's start and width from the variables around it, so the caller must set the new
    // start only after this call.
    const auto endLine = [&](usize end) {
        layout.rows.push_back({start, end, GlyphHeight, x, Baseline});
        ++line;
        x = 0;
    };
    for (usize i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if ((c == u'\n' || c == u'\r') && !Has(flags, HiiOutFlags::IgnoreLineBreak)) {
            // A carriage return with a newline after it is one break, not two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endLine(i > 0 ? i - 1 : 0);
            start = i + 1;
            continue;
        }
        // With x at 0 the character is placed even if it is too wide, so each row gets at least
        // one and none is left empty by wrapping. If glyphs are 8 wide and the width is 20, two
        // fit and the third, which would end at 24, starts the next row.
        if (Has(flags, HiiOutFlags::Wrap) && x > 0 && x + GlyphWidthOf(c) > width) {
            endLine(i - 1);
            start = i;
        }
        layout.placed.push_back({i, x, line});
        x += GlyphWidthOf(c);
    }
    // Closes the last row. An empty text still gets one row, of width 0, so there is at least one;
    // a text that ends in a line break gets no further row for the nothing after it.
    if (x > 0 || layout.rows.empty() || start < text.size())
        endLine(text.empty() ? 0 : text.size() - 1);
    return layout;
}

// The pixels go through put, so the same loop serves bitmaps and the display. When transparent,
// unset pixels are not put at all and what was there shows through.
void DrawGlyph(char16_t c, const Colors& colors, bool transparent, usize left, usize top,
               const std::function<void(usize, usize, EfiGraphicsOutputBltPixel)>& put)
{
    for (usize y = 0; y < GlyphHeight; ++y) {
        for (usize x = 0; x < GlyphWidthOf(c); ++x) {
            const bool set = GlyphBit(c, x, y);
            if (set || !transparent)
                put(left + x, top + y, set ? colors.foreground : colors.background);
        }
    }
}

}  // namespace

HiiFontService::HiiFontService(Boot& boot) : boot_(boot)
{
    // The protocol is the first member because Of turns a pointer to it back into one to the whole
    // Instance. The owner is this object's address, so the service must stay where it was
    // constructed.
    instance_ = {{StringToImage, StringIdToImage, GetGlyph, GetFontInfo}, this};
}

HiiFontService& HiiFontService::Of(const EfiHiiFontProtocol* self)
{
    return *reinterpret_cast<const Instance*>(self)->owner;
}

EFI_STATUS EFIAPI HiiFontService::GetGlyph(const EfiHiiFontProtocol* self, char16_t character,
                                           const EfiFontDisplayInfo* info, EfiImageOutput** blt, usize* baseline)
{
    // The caller must pass a pointer that is null, as the image is always a new one.
    if (!blt || *blt)
        return EFI_INVALID_PARAMETER;
    PoolMemory& pool = Of(self).boot_.pool;
    auto* image = static_cast<EfiImageOutput*>(pool.Allocate(sizeof(EfiImageOutput)));
    const usize width = GlyphWidthOf(character);
    auto* bitmap =
        static_cast<EfiGraphicsOutputBltPixel*>(pool.Allocate(width * GlyphHeight * sizeof(EfiGraphicsOutputBltPixel)));
    // Either allocation may have failed alone, so the other is given back; the caller's pointer is
    // still null at this point.
    if (!image || !bitmap) {
        if (image)
            pool.FreePool(image);
        if (bitmap)
            pool.FreePool(bitmap);
        return EFI_OUT_OF_RESOURCES;
    }
    image->width = static_cast<u16>(width);
    image->height = GlyphHeight;
    image->image.bitmap = bitmap;
    // Not transparent, so every pixel of the new bitmap is written and it need not be cleared
    // first.
    DrawGlyph(character, ColorsOf(info), false, 0, 0,
              [bitmap, width](usize x, usize y, EfiGraphicsOutputBltPixel color) { bitmap[y * width + x] = color; });
    *blt = image;
    if (baseline)
        *baseline = Baseline;
    // An unknown character is a warning, not an error: the image is delivered all the same and is
    // the caller's to free.
    return HasGlyph(character) ? EFI_SUCCESS : EFI_WARN_UNKNOWN_GLYPH;
}

// Draws into the caller's image, onto the screen, or into a new image when there is none. The
// layout comes first, then the glyphs, then the optional results: rows, row count and columns.
EFI_STATUS EFIAPI HiiFontService::StringToImage(const EfiHiiFontProtocol* self, HiiOutFlags flags,
                                                const char16_t* string, const EfiFontDisplayInfo* info,
                                                EfiImageOutput** blt, usize x, usize y, EfiHiiRowInfo** rows,
                                                usize* rowCount, usize* columns)
{
    if (!string || !blt)
        return EFI_INVALID_PARAMETER;
    Boot& boot = Of(self).boot_;
    const bool toScreen = Has(flags, HiiOutFlags::DirectToScreen);
    // Drawing to the screen needs an image that names one; it cannot be made here.
    if (toScreen && (!*blt || !(*blt)->image.screen))
        return EFI_INVALID_PARAMETER;
    const std::u16string_view text(string);

    // Without an image, one of the string's own size is made for it.
    if (!*blt) {
        // Measured without wrapping, as there is no width yet to wrap at. The second layout below
        // then has exactly the longest row's width, so it does not wrap either.
        const Layout first = Lay(text, flags & ~HiiOutFlags::Wrap, SIZE_MAX);
        usize width = 0;
        for (const EfiHiiRowInfo& row : first.rows)
            width = std::max(width, row.lineWidth);
        // At least one glyph wide, so that an empty text does not lead to an image without pixels.
        width = std::max<usize>(width, GlyphWidth);
        const usize height = first.rows.size() * GlyphHeight;
        auto* image = static_cast<EfiImageOutput*>(boot.pool.Allocate(sizeof(EfiImageOutput)));
        auto* bitmap = static_cast<EfiGraphicsOutputBltPixel*>(
            boot.pool.Allocate((x + width) * (y + height) * sizeof(EfiGraphicsOutputBltPixel)));
        if (!image || !bitmap) {
            if (image)
                boot.pool.FreePool(image);
            if (bitmap)
                boot.pool.FreePool(bitmap);
            return EFI_OUT_OF_RESOURCES;
        }
        // The offset is part of the image: with x at 10 and a longest row of 40 it is 50 wide. The
        // margin and the ends of short rows are never drawn on, so they are cleared here.
        std::memset(bitmap, 0, (x + width) * (y + height) * sizeof(EfiGraphicsOutputBltPixel));
        image->width = static_cast<u16>(x + width);
        image->height = static_cast<u16>(y + height);
        image->image.bitmap = bitmap;
        *blt = image;
    }
    EfiImageOutput& target = **blt;
    // An offset beyond the right edge gives a width of 0; the plain subtraction would wrap to a
    // huge one.
    const Layout layout = Lay(text, flags, target.width > x ? target.width - x : 0);
    const Colors colors = ColorsOf(info);
    const bool transparent = Has(flags, HiiOutFlags::Transparent);
    Display* display = toScreen ? boot.display.get() : nullptr;
    // Only the current display can be drawn on, so a screen that belongs to another protocol
    // instance is refused before any pixel is put.
    if (toScreen && (!display || target.image.screen != display->Protocol()))
        return EFI_INVALID_PARAMETER;

    // Pixels outside the image are dropped one by one, which cuts a glyph at the edge unless one
    // of the clean clipping flags leaves it out whole.
    const auto put = [&](usize px, usize py, EfiGraphicsOutputBltPixel color) {
        if (px >= target.width || py >= target.height)
            return;
        if (display)
            display->Put(static_cast<u32>(px), static_cast<u32>(py), color);
        else
            target.image.bitmap[py * target.width + px] = color;
    };
    for (const Layout::Placed& placed : layout.placed) {
        // The layout has already counted the missing glyph's width, so the characters after it do
        // not move up.
        if (Has(flags, HiiOutFlags::IgnoreIfNoGlyph) && !HasGlyph(text[placed.index]))
            continue;
        const usize left = x + placed.x;
        const usize top = y + placed.line * GlyphHeight;
        // A glyph that does not fit whole is left out when clipping cleanly.
        if ((Has(flags, HiiOutFlags::ClipCleanX) && left + GlyphWidthOf(text[placed.index]) > target.width) ||
            (Has(flags, HiiOutFlags::ClipCleanY) && top + GlyphHeight > target.height))
            continue;
        DrawGlyph(text[placed.index], colors, transparent, left, top, put);
        // Indexed by the character's place in the string and measured from the image's left edge,
        // x included. Characters that were not drawn leave their entry untouched.
        if (columns)
            columns[placed.index] = left;
    }
    if (display) {
        for (const EfiHiiRowInfo& row : layout.rows) {
            // The row's number comes from its address, so the loop variable has to be a reference
            // into the vector and not a copy.
            const usize line = static_cast<usize>(&row - layout.rows.data());
            display->NoteText(static_cast<u32>(x), static_cast<u32>(y + line * GlyphHeight),
                              static_cast<u32>(row.lineWidth), GlyphHeight,
                              std::u16string(text.substr(row.startIndex, row.endIndex + 1 - row.startIndex)));
        }
    }
    if (rowCount)
        *rowCount = layout.rows.size();
    // The table is a pool copy, since the layout's own rows end with this call; the caller has to
    // free it.
    if (rows) {
        auto* table = static_cast<EfiHiiRowInfo*>(boot.pool.Allocate(layout.rows.size() * sizeof(EfiHiiRowInfo)));
        if (!table)
            return EFI_OUT_OF_RESOURCES;
        std::ranges::copy(layout.rows, table);
        *rows = table;
    }
    return EFI_SUCCESS;
}

// Finds the string in a suitable language and lets StringToImage do the rest. The fallback to
// another language applies only when the caller named none; a named language that the list lacks
// is an error.
EFI_STATUS EFIAPI HiiFontService::StringIdToImage(const EfiHiiFontProtocol* self, HiiOutFlags flags, HiiHandle list,
                                                  StringId id, const char* language, const EfiFontDisplayInfo* info,
                                                  EfiImageOutput** blt, usize x, usize y, EfiHiiRowInfo** rows,
                                                  usize* rowCount, usize* columns)
{
    Boot& boot = Of(self).boot_;
    // Without a language, the platform's, and else the list's first.
    std::string chosen;
    if (language) {
        chosen = language;
    } else if (const auto platform = boot.machine.Nvram().Read(u"PlatformLang")) {
        // The variable's bytes end at the first zero, or at the end of the data if there is none.
        chosen.assign(platform->begin(), std::find(platform->begin(), platform->end(), u8{0}));
    }
    std::vector<char16_t> text(1024);
    usize size = text.size() * sizeof(char16_t);
    EFI_STATUS status = boot.hii.GetString(chosen.c_str(), list, id, text.data(), &size);
    if (status == EFI_INVALID_LANGUAGE && !language) {
        char languages[256];
        usize length = sizeof(languages);
        if (Succeeded(boot.hii.GetLanguages(list, languages, &length))) {
            // Cuts at the first ';'. With a single language there is none and the terminator is
            // copied as well, which does no harm because c_str() is read only up to it.
            chosen.assign(languages, std::find(languages, languages + length, ';'));
            size = text.size() * sizeof(char16_t);
            status = boot.hii.GetString(chosen.c_str(), list, id, text.data(), &size);
        }
    }
    // The failed call left the needed size in bytes, terminator included: 3000 bytes become 1500
    // characters, and the second call fits exactly.
    if (status == EFI_BUFFER_TOO_SMALL) {
        text.resize(size / sizeof(char16_t));
        status = boot.hii.GetString(chosen.c_str(), list, id, text.data(), &size);
    }
    if (Failed(status))
        return status;
    return StringToImage(self, flags, text.data(), info, blt, x, y, rows, rowCount, columns);
}

// Also serves to list the fonts: a handle that is null at first comes back naming the one font,
// and passing it in again ends the list. The description asked for is not compared; only the
// string can rule the font out.
EFI_STATUS EFIAPI HiiFontService::GetFontInfo(const EfiHiiFontProtocol* self, EfiFontHandle* font,
                                              const EfiFontDisplayInfo*, EfiFontDisplayInfo** out,
                                              const char16_t* string)
{
    // A font that lacks a glyph of the string is not the one asked for.
    for (const char16_t* c = string; c && *c; ++c) {
        if (!HasGlyph(*c))
            return EFI_NOT_FOUND;
    }
    // The one font is found once; asked for the next, there is none.
    if (font && *font == &theFont)
        return EFI_NOT_FOUND;
    if (font)
        *font = &theFont;
    if (out) {
        auto* info = static_cast<EfiFontDisplayInfo*>(
            Of(self).boot_.pool.Allocate(sizeof(EfiFontDisplayInfo) + sizeof(FontName)));
        if (!info)
            return EFI_OUT_OF_RESOURCES;
        info->foregroundColor = DefaultForeground;
        info->backgroundColor = DefaultBackground;
        info->fontInfoMask = FontInfoMask::None;
        info->fontInfo.fontStyle = FontStyle::Normal;
        info->fontInfo.fontSize = GlyphHeight;
        // The name runs on past the end of the structure, into the extra bytes allocated for it.
        // Its size includes the terminator: 13 characters, 26 bytes.
        std::memcpy(info->fontInfo.fontName, FontName, sizeof(FontName));
        *out = info;
    }
    return EFI_SUCCESS;
}

}  // namespace hosted
