/*
 * Runs FreeType on the simulated machine's memory pool, with the module set and memory functions
 * of the runtime. A small owner class makes the library, adds the modules and opens a face from
 * font bytes held in memory, and it tears them down in reverse. The fixture keeps one such owner
 * for the tests of glyphs, measures and file access. The last test makes its own in a loop,
 * refusing one allocation at a time and checking that the pool ends where it began.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

#include "runtime/freetype/FreeTypeMemory.h"
#include "runtime/freetype/FreeTypeModules.h"
#include "tests/firmware/Machine.h"

#include FT_FREETYPE_H

namespace {

// From the Debian package fonts-dejavu-core.
constexpr const char* FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A file that cannot be opened gives an empty vector and no error, so SetUp checks for that and
// names the path.
std::vector<FT_Byte> ReadFont()
{
    std::ifstream file(FontPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A library on the machine's pool with only our modules, and a face opened from memory, as the driver makes them.
// Steps that run out of memory say so; nothing they made is left behind.
class Fonts {
public:
    explicit Fonts(const std::vector<FT_Byte>& font)
    {
        // The chain stops at the first failure and keeps its code. When only the modules fail,
        // library_ is already set and the destructor still releases it.
        if ((error_ = FT_New_Library(&memory_, &library_)) || (error_ = AddFreeTypeModules(library_)))
            return;
        // FreeType reads the face from these bytes without copying them, so the vector must
        // outlive this object.
        FT_Open_Args args{.flags = FT_OPEN_MEMORY, .memory_base = font.data(), .memory_size = FT_Long(font.size())};
        error_ = FT_Open_Face(library_, &args, 0, &face_);
    }
    ~Fonts()
    {
        // The face goes first, because closing the library would destroy its faces and leave face_
        // dangling.
        if (face_)
            EXPECT_EQ(FT_Done_Face(face_), FT_Err_Ok);
        if (library_)
            EXPECT_EQ(FT_Done_Library(library_), FT_Err_Ok);
    }

    FT_Error Error() const { return error_; }
    FT_Library Library() const { return library_; }
    FT_Face Face() const { return face_; }

private:
    // The library keeps a pointer to this record and allocates and frees through it, so the record
    // must stay in place until the library is closed.
    FT_MemoryRec_ memory_ = FreeTypePoolMemory();
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    FT_Error error_ = FT_Err_Ok;
};

class FreeTypeFace : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(font_.empty()) << FontPath;
        // The pool has to be in place before the library makes its first allocation.
        machine_.Attach();
        fonts_.emplace(font_);
        ASSERT_EQ(fonts_->Error(), FT_Err_Ok);
        face_ = fonts_->Face();
    }
    void TearDown() override { fonts_.reset(); }

    std::vector<FT_Byte> font_ = ReadFont();
    Machine machine_;
    // Optional, so that it can be built in SetUp after the machine is attached and closed in
    // TearDown while the machine and the font bytes still exist.
    std::optional<Fonts> fonts_;
    FT_Face face_ = nullptr;
};

TEST_F(FreeTypeFace, RendersGlyphsAsCoverageOfAPlausibleSize)
{
    for (const FT_UInt pixels : {12u, 19u, 48u}) {
        SCOPED_TRACE(pixels);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face_, 0, pixels), FT_Err_Ok);
        ASSERT_EQ(FT_Load_Char(face_, 'W', FT_LOAD_RENDER), FT_Err_Ok);
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        EXPECT_EQ(bitmap.pixel_mode, FT_PIXEL_MODE_GRAY);
        // A capital stands between half the pixel size and all of it: at 19, from 10 to 19 rows.
        EXPECT_GT(bitmap.rows, pixels / 2);
        EXPECT_LE(bitmap.rows, pixels);
        EXPECT_GT(bitmap.width, pixels / 2);
        EXPECT_LE(bitmap.width, 2 * pixels);
        EXPECT_GT(face_->glyph->advance.x, 0);
        int covered = 0;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column)
                covered += bitmap.buffer[row * bitmap.pitch + column] != 0;
        // More than one covered pixel per row on average, yet not a filled rectangle, so the
        // bitmap holds a shape.
        EXPECT_GT(covered, int(bitmap.rows));
        EXPECT_LT(covered, int(bitmap.rows * bitmap.width));
    }
}

TEST_F(FreeTypeFace, MeasuresWithoutRendering)
{
    ASSERT_EQ(FT_Set_Pixel_Sizes(face_, 0, 19), FT_Err_Ok);
    const FT_UInt narrow = FT_Get_Char_Index(face_, 'i');
    const FT_UInt wide = FT_Get_Char_Index(face_, 'M');
    // Index 0 is the glyph for missing characters, so it would make the comparison of widths
    // meaningless.
    ASSERT_NE(narrow, 0u);
    ASSERT_EQ(FT_Load_Glyph(face_, narrow, FT_LOAD_DEFAULT), FT_Err_Ok);
    const FT_Pos narrowAdvance = face_->glyph->advance.x;
    // Without FT_LOAD_RENDER the glyph stays an outline, and its advance is known all the same.
    EXPECT_EQ(face_->glyph->format, FT_GLYPH_FORMAT_OUTLINE);
    ASSERT_EQ(FT_Load_Glyph(face_, wide, FT_LOAD_DEFAULT), FT_Err_Ok);
    EXPECT_GT(face_->glyph->advance.x, narrowAdvance);
    EXPECT_EQ(FT_Get_Char_Index(face_, 0xE000), 0u);  // a private-use character that the font has no glyph for
}

TEST_F(FreeTypeFace, OpensNoFiles)
{
    FT_Face face = nullptr;
    // SetUp has already read this path, so the error cannot come from a missing file.
    EXPECT_EQ(FT_New_Face(fonts_->Library(), FontPath, 0, &face), FT_Err_Cannot_Open_Resource);
    EXPECT_EQ(face, nullptr);
}

// Each allocation in turn is refused, from making the library to rendering a glyph with its hinting.
TEST(FreeType, RunningOutOfPoolMemoryIsReportedAndLeavesNothing)
{
    const std::vector<FT_Byte> font = ReadFont();
    Machine machine;
    machine.Attach();
    const usize before = machine.Pool().Outstanding();
    // Each round lets `refused` allocations pass and fails the one after them, with no need to
    // know how many there are.
    for (usize refused = 0;; ++refused) {
        ASSERT_LT(refused, 1000u) << "rendering never succeeded";
        const usize failedBefore = machine.Pool().FailedAllocations();
        machine.Pool().FailNext(1, refused);
        FT_Error error;
        {
            Fonts fonts(font);
            error = fonts.Error();
            if (!error && !(error = FT_Set_Pixel_Sizes(fonts.Face(), 0, 19)))
                error = FT_Load_Char(fonts.Face(), 'W', FT_LOAD_RENDER);
        }
        EXPECT_EQ(machine.Pool().Outstanding(), before) << refused;
        // No new failure means that the refusal was never reached: every allocation of the run
        // succeeded, so the glyph must have rendered and the loop is done.
        if (machine.Pool().FailedAllocations() == failedBefore) {
            EXPECT_EQ(error, FT_Err_Ok);
            break;
        }
        // The library does without some tables that it cannot load, such as those of kerning and hinting.
        EXPECT_TRUE(error == FT_Err_Ok || error == FT_Err_Out_Of_Memory) << refused << ": " << error;
        machine.Pool().StopFailing();
    }
}

}  // namespace
