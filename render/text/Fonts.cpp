/*
 * Holds at most one open FontSet, which every text call reaches through Fonts(). LoadFonts reads
 * the package and LoadFontsFrom opens it, each closing the old set first. Advance and Render look
 * in a cache slot, and on a miss go through SizedFace, which picks the face by FaceFor and sets
 * its size, before they load the glyph. Because a slot holds one entry, a glyph pointer is good
 * only until the next Render.
 */
#include "render/text/Fonts.h"

#include "core/support/EarlierLoad.h"
#include "core/support/FirmwareVolume.h"
#include "render/GraphicsContext.h"
#include "render/text/TextMeasure.h"
#include "runtime/freetype/FreeTypeMemory.h"
#include "runtime/freetype/FreeTypeModules.h"

namespace {

// A line break or another control character in a text (another driver's prompt may carry one) has no glyph: the
// face would draw its box for a missing character in its place.
bool IsControlCharacter(char16_t c)
{
    return c < u' ' || c == u'\x7F';
}

std::unique_ptr<FontSet>& OpenFonts()
{
    static std::unique_ptr<FontSet> fonts;
    return fonts;
}

}  // namespace

Result<std::unique_ptr<FontSet>> FontSet::Open(Buffer package)
{
    std::unique_ptr<FontSet> set(new (std::nothrow) FontSet());
    if (!set)
        return Error(EFI_OUT_OF_RESOURCES);
    set->glyphs_.reset(new (std::nothrow) GlyphSlot[CacheSlots]);
    set->advances_.reset(new (std::nothrow) AdvanceSlot[CacheSlots]);
    if (!set->glyphs_ || !set->advances_)
        return Error(EFI_OUT_OF_RESOURCES);
    // The set takes the package before it is parsed: the records are views into it, and FreeType
    // reads a memory font in place for as long as the face is open.
    set->package_ = std::move(package);
    set->records_ = TRY(ReadFontPackage(set->package_.AsBytes()));
    set->memory_ = FreeTypePoolMemory();
    if (FT_New_Library(&set->memory_, &set->library_) != FT_Err_Ok || AddFreeTypeModules(set->library_) != FT_Err_Ok)
        return Error(EFI_UNSUPPORTED);
    for (const FontRecord& record : set->records_) {
        FT_Open_Args open{};
        open.flags = FT_OPEN_MEMORY;
        open.memory_base = record.file.data();
        open.memory_size = static_cast<FT_Long>(record.file.size());
        FT_Face face = nullptr;
        if (FT_Open_Face(set->library_, &open, 0, &face) != FT_Err_Ok)
            return Error(EFI_COMPROMISED_DATA);
        // records_, faces_ and faceSizes_ share one index, and FaceFor relies on it. A size of 0
        // means that none has been set yet.
        set->faces_.push_back(face);
        set->faceSizes_.push_back(0);
    }
    return set;
}

// This body runs before the members go, so the faces close while package_ and memory_ still exist.
// It also cleans up a set that Open gave up halfway.
FontSet::~FontSet()
{
    if (library_)
        FT_Done_Library(library_);  // It closes every face.
}

// Where ranges overlap, the earlier record wins. The fallback needs at least one face, which holds
// because ReadFontPackage refuses a count of 0.
FT_Face FontSet::FaceFor(char16_t c) const
{
    for (usize i = 0; i < records_.size(); ++i)
        if (records_[i].first <= c && c <= records_[i].last)
            return faces_[i];
    return faces_.front();
}

FT_Face FontSet::SizedFace(char16_t c, u16 fontWidth, u16 fontHeight)
{
    FT_Face face = FaceFor(c);
    const usize index = static_cast<usize>(std::find(faces_.begin(), faces_.end(), face) - faces_.begin());
    // Width and height packed in one number: 8 by 19 gives 8 x 65536 + 19 = 524307.
    const u64 size = u64{fontWidth} << 16 | fontHeight;
    if (faceSizes_[index] != size) {
        // Cleared first, so that after a failed call the old size is not taken for the face's
        // current one.
        faceSizes_[index] = 0;
        if (FT_Set_Pixel_Sizes(face, fontWidth, fontHeight) != FT_Err_Ok)
            return nullptr;
        faceSizes_[index] = size;
    }
    return face;
}

i32 FontSet::Advance(char16_t c, u16 fontWidth, u16 fontHeight)
{
    if (IsControlCharacter(c))
        return 0;
    const u64 key = Key(c, fontWidth, fontHeight);
    AdvanceSlot& slot = advances_[SlotOf(key)];
    if (slot.key == key)
        return slot.advance;
    // Both tables have CacheSlots entries, so one slot number serves both, and a glyph already
    // rendered spares the load.
    if (const GlyphSlot& rendered = glyphs_[SlotOf(key)]; rendered.key == key)
        return rendered.glyph ? rendered.glyph->advance : 0;
    i32 advance = 0;
    // FreeType counts advances in 1/64 pixel: 640 >> 6 is 10 pixels. A failed load is kept as 0
    // and not tried again while it holds the slot.
    if (FT_Face face = SizedFace(c, fontWidth, fontHeight);
        face && FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_DEFAULT) == FT_Err_Ok)
        advance = static_cast<i32>(face->glyph->advance.x >> 6);
    slot = {key, advance};
    return advance;
}

const Glyph* FontSet::Render(char16_t c, u16 fontWidth, u16 fontHeight)
{
    if (IsControlCharacter(c))
        return nullptr;
    const u64 key = Key(c, fontWidth, fontHeight);
    GlyphSlot& slot = glyphs_[SlotOf(key)];
    if (slot.key == key)
        return slot.glyph.get();
    // This frees the glyph that had the slot. The key stays 0 until the end, so an early return
    // leaves the slot empty.
    slot = {};
    FT_Face face = SizedFace(c, fontWidth, fontHeight);
    if (face && FT_Load_Char(face, c, FT_LOAD_RENDER) == FT_Err_Ok) {
        // The bitmap stays the library's, and the next glyph overwrites it.
        const FT_GlyphSlot rendered = face->glyph;
        const FT_Bitmap& bitmap = rendered->bitmap;
        // A space has no columns but still becomes a Glyph, since its advance must move the pen.
        // Any other pixel format leaves the slot's glyph null.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.width == 0) {
            auto glyph = TryMake<Glyph>();
            auto coverage = PoolArray<u8>::AllocateUninitialized(usize(bitmap.width) * bitmap.rows);
            if (!glyph || !coverage)
                return nullptr;  // Not remembered: the pool may have room at the next try.
            // A bitmap of no columns may still claim rows, and has no buffer.
            for (u32 row = 0; !coverage->empty() && row < bitmap.rows; ++row)
                std::memcpy(coverage->data() + usize(row) * bitmap.width,
                            bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch, bitmap.width);
            **glyph = {
                .advance = static_cast<i32>(rendered->advance.x >> 6),
                .left = rendered->bitmap_left,
                .top = rendered->bitmap_top,
                .width = static_cast<i32>(bitmap.width),
                .rows = static_cast<i32>(bitmap.rows),
                .coverage = std::move(*coverage),
            };
            slot.glyph = std::move(*glyph);
        }
    }
    // Set for a failed load too, so that the next request gets the null at once.
    slot.key = key;
    return slot.glyph.get();
}

EFI_STATUS LoadFonts()
{
    // The old fonts go even when no package is found afterwards.
    FreeFonts();
    auto package = ReadRawSectionFromAnyFv(FontPackageFile);
    if (!package)
        return EFI_UNSUPPORTED;
    return LoadFontsFrom(std::move(*package));
}

EFI_STATUS LoadFontsFrom(Buffer package)
{
    FreeFonts();
    auto fonts = FontSet::Open(std::move(package));
    if (!fonts)
        return EFI_UNSUPPORTED;
    OpenFonts() = std::move(*fonts);
    return EFI_SUCCESS;
}

void FreeFonts()
{
    OpenFonts().reset();
}

void ForgetFonts()
{
    ForgetLeftByEarlierLoad(OpenFonts());
}

FontSet* Fonts()
{
    return OpenFonts().get();
}

// Width and height are resolved each on its own. Without a graphics context a 0 stays 0.
u16 ResolveFontWidth(u16 fontWidth)
{
    const GraphicsContext* context = Graphics();
    return fontWidth == 0 && context ? context->fontWidth : fontWidth;
}

u16 ResolveFontHeight(u16 fontHeight)
{
    const GraphicsContext* context = Graphics();
    return fontHeight == 0 && context ? context->fontHeight : fontHeight;
}
