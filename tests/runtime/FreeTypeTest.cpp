#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/freetype/FreeTypeModules.h"

#include FT_FREETYPE_H

namespace {

// From the Debian package fonts-dejavu-core.
constexpr const char* FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<FT_Byte> ReadFont()
{
    std::ifstream file(FontPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Zero-filled blocks, as the firmware pool gives them to the driver's memory record.
FT_MemoryRec_ ZeroingMemory()
{
    return {
        .user = nullptr,
        .alloc = [](FT_Memory, long size) { return std::calloc(1, static_cast<size_t>(size)); },
        .free = [](FT_Memory, void* block) { std::free(block); },
        .realloc = [](FT_Memory, long, long size,
                      void* block) { return std::realloc(block, static_cast<size_t>(size)); },
    };
}

// A library with only our modules, and a face opened from memory, as the driver makes them.
class FreeTypeFace : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(font_.empty()) << FontPath;
        ASSERT_EQ(FT_New_Library(&memory_, &library_), FT_Err_Ok);
        ASSERT_EQ(AddFreeTypeModules(library_), FT_Err_Ok);
        FT_Open_Args args{.flags = FT_OPEN_MEMORY, .memory_base = font_.data(), .memory_size = FT_Long(font_.size())};
        ASSERT_EQ(FT_Open_Face(library_, &args, 0, &face_), FT_Err_Ok);
    }

    void TearDown() override
    {
        if (face_)
            EXPECT_EQ(FT_Done_Face(face_), FT_Err_Ok);
        if (library_)
            EXPECT_EQ(FT_Done_Library(library_), FT_Err_Ok);
    }

    std::vector<FT_Byte> font_ = ReadFont();
    FT_MemoryRec_ memory_ = ZeroingMemory();
    FT_Library library_ = nullptr;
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
        EXPECT_GT(bitmap.rows, pixels / 2);
        EXPECT_LE(bitmap.rows, pixels);
        EXPECT_GT(bitmap.width, pixels / 2);
        EXPECT_LE(bitmap.width, 2 * pixels);
        EXPECT_GT(face_->glyph->advance.x, 0);
        int covered = 0;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column)
                covered += bitmap.buffer[row * bitmap.pitch + column] != 0;
        EXPECT_GT(covered, int(bitmap.rows));
        EXPECT_LT(covered, int(bitmap.rows * bitmap.width));
    }
}

TEST_F(FreeTypeFace, MeasuresWithoutRendering)
{
    ASSERT_EQ(FT_Set_Pixel_Sizes(face_, 0, 19), FT_Err_Ok);
    const FT_UInt narrow = FT_Get_Char_Index(face_, 'i');
    const FT_UInt wide = FT_Get_Char_Index(face_, 'M');
    ASSERT_NE(narrow, 0u);
    ASSERT_EQ(FT_Load_Glyph(face_, narrow, FT_LOAD_DEFAULT), FT_Err_Ok);
    const FT_Pos narrowAdvance = face_->glyph->advance.x;
    EXPECT_EQ(face_->glyph->format, FT_GLYPH_FORMAT_OUTLINE);
    ASSERT_EQ(FT_Load_Glyph(face_, wide, FT_LOAD_DEFAULT), FT_Err_Ok);
    EXPECT_GT(face_->glyph->advance.x, narrowAdvance);
    EXPECT_EQ(FT_Get_Char_Index(face_, 0xE000), 0u);  // a private-use character that the font has no glyph for
}

TEST(FreeType, OpensNoFiles)
{
    FT_MemoryRec_ memory = ZeroingMemory();
    FT_Library library = nullptr;
    ASSERT_EQ(FT_New_Library(&memory, &library), FT_Err_Ok);
    ASSERT_EQ(AddFreeTypeModules(library), FT_Err_Ok);
    FT_Face face = nullptr;
    EXPECT_EQ(FT_New_Face(library, FontPath, 0, &face), FT_Err_Cannot_Open_Resource);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(FT_Done_Library(library), FT_Err_Ok);
}

}  // namespace
