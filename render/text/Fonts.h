// The fonts of the graphical screens: the font package of the firmware volume opened as one FreeType face per font,
// the choice of face for each character, and the glyphs and advances that have been loaded once, kept for the next
// text that needs them. Measuring and drawing text through FreeType costs milliseconds a line under emulation, more
// than the setup loop's tick leaves; the cached glyphs are the very bitmaps that FreeType rendered.
#pragma once

#include <memory>
#include <vector>

#include "core/support/Pool.h"
#include "core/support/Scoped.h"
#include "render/text/FontPackage.h"

// clang-format off: the library's own header comes first.
#include <ft2build.h>
#include <freetype/freetype.h>
// clang-format on

// One character rendered at one size: an 8-bit coverage bitmap and where it lies from the pen on the baseline.
struct Glyph {
    i32 advance = 0;  // Pixels to the next pen position.
    i32 left = 0;     // Columns from the pen to the bitmap's first column.
    i32 top = 0;      // Rows from the bitmap's first row up to the baseline.
    i32 width = 0;
    i32 rows = 0;
    PoolArray<u8> coverage;  // width x rows.
};

class FontSet : Pinned {
public:
    // Opens every font of the package, which the set keeps. EFI_UNSUPPORTED when the library cannot start, and
    // EFI_COMPROMISED_DATA when the package or one of its fonts is unreadable.
    static Result<std::unique_ptr<FontSet>> Open(Buffer package);
    ~FontSet();

    // The face of the first font whose range holds the character, else of font 0.
    FT_Face FaceFor(char16_t c) const;

    // The horizontal advance in pixels; 0 for a glyph that cannot be loaded.
    i32 Advance(char16_t c, u16 fontWidth, u16 fontHeight);
    // The rendered glyph; null for one that cannot be loaded, which text then leaves out. It stays until the next
    // call.
    const Glyph* Render(char16_t c, u16 fontWidth, u16 fontHeight);

private:
    FontSet() = default;
    FT_Face SizedFace(char16_t c, u16 fontWidth, u16 fontHeight);
    static u64 Key(char16_t c, u16 fontWidth, u16 fontHeight)
    {
        return u64{c} | u64{fontWidth} << 16 | u64{fontHeight} << 32;
    }

    // The kept glyphs and advances: each in the one slot that its character and size hash to, where a newcomer
    // takes the place of whatever was there.
    static constexpr usize CacheSlots = 4096;
    struct GlyphSlot {
        u64 key = 0;                   // 0: empty; a key always holds a size.
        std::unique_ptr<Glyph> glyph;  // Null where the glyph does not load.
    };
    struct AdvanceSlot {
        u64 key = 0;
        i32 advance = 0;
    };
    static usize SlotOf(u64 key) { return usize((key * 0x9E3779B97F4A7C15ull) >> 52) % CacheSlots; }

    FT_MemoryRec_ memory_{};  // Outlives the library, which allocates through it.
    FT_Library library_ = nullptr;
    Buffer package_;
    std::vector<FontRecord> records_;
    std::vector<FT_Face> faces_;
    std::vector<u64> faceSizes_;  // The size that each face was last set to: setting it again costs as much.
    std::unique_ptr<GlyphSlot[]> glyphs_;
    std::unique_ptr<AdvanceSlot[]> advances_;
};

// Opens the font package of the firmware volumes; EFI_UNSUPPORTED for any failure. Fonts loaded already are
// closed first.
EFI_STATUS LoadFonts();
// The same with a package that the caller read.
EFI_STATUS LoadFontsFrom(Buffer package);
// Closes the fonts; harmless when none are open.
void FreeFonts();
// At a new load of the image: fonts that an earlier load kept open are dropped with that load's memory.
void ForgetFonts();
// The open fonts, or null.
FontSet* Fonts();
