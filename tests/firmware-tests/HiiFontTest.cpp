#include <gtest/gtest.h>

#include "tests/firmware/Machine.h"
#include "uefi/GraphicsOutput.h"
#include "uefi/HiiFont.h"

namespace {

struct Font {
    Machine machine;
    EfiHiiFontProtocol* font = nullptr;
    EfiBootServices* bs = nullptr;

    Font()
    {
        machine.Attach();
        bs = machine.SystemTable().bootServices;
        bs->LocateProtocol(&EfiHiiFontProtocol::Id, nullptr, reinterpret_cast<void**>(&font));
    }

    void Free(EfiImageOutput* image)
    {
        bs->FreePool(image->image.bitmap);
        bs->FreePool(image);
    }
};

constexpr EfiGraphicsOutputBltPixel Green{0, 0xFF, 0, 0};
constexpr EfiGraphicsOutputBltPixel Navy{0x80, 0, 0, 0};

TEST(HiiFont, GlyphsAreFixedCellsInTheGivenColours)
{
    Font f;
    const EfiFontDisplayInfo info{Green, Navy, FontInfoMask::None, {}};
    EfiImageOutput* glyph = nullptr;
    usize baseline = 0;
    ASSERT_EQ(f.font->GetGlyph(f.font, u'A', &info, &glyph, &baseline), EFI_SUCCESS);
    EXPECT_EQ(glyph->width, 8);
    EXPECT_EQ(glyph->height, 19);
    EXPECT_GT(baseline, 0u);
    const std::span pixels(glyph->image.bitmap, 8 * 19);
    EXPECT_TRUE(std::ranges::all_of(pixels, [](auto p) { return p == Green || p == Navy; }));
    EXPECT_TRUE(std::ranges::any_of(pixels, [](auto p) { return p == Green; }));
    f.Free(glyph);

    EfiImageOutput* wide = nullptr;
    ASSERT_EQ(f.font->GetGlyph(f.font, u'漢', &info, &wide, nullptr), EFI_SUCCESS);
    EXPECT_EQ(wide->width, 16) << "ideographs are wide";
    f.Free(wide);
    EfiImageOutput* missing = nullptr;
    EXPECT_EQ(f.font->GetGlyph(f.font, u'\xE000', &info, &missing, nullptr), EFI_WARN_UNKNOWN_GLYPH)
        << "the private use area has no glyphs";
    f.Free(missing);
    EXPECT_EQ(f.font->GetFontInfo(f.font, nullptr, nullptr, nullptr, u"a\xE001"), EFI_NOT_FOUND);
    EXPECT_EQ(f.font->GetFontInfo(f.font, nullptr, nullptr, nullptr, u"日本語"), EFI_SUCCESS);

    EfiImageOutput* space = nullptr;
    ASSERT_EQ(f.font->GetGlyph(f.font, u' ', &info, &space, nullptr), EFI_SUCCESS);
    EXPECT_TRUE(std::ranges::all_of(std::span(space->image.bitmap, 8 * 19), [](auto p) { return p == Navy; }));
    f.Free(space);
}

TEST(HiiFont, StringToImageMakesABitmapOfTheStringAndReportsItsRows)
{
    Font f;
    EfiImageOutput* image = nullptr;
    EfiHiiRowInfo* rows = nullptr;
    usize rowCount = 0;
    usize columns[9] = {};
    ASSERT_EQ(f.font->StringToImage(f.font, HiiOutFlags::None, u"Boot\nMenu", nullptr, &image, 0, 0, &rows, &rowCount,
                                    columns),
              EFI_SUCCESS);
    EXPECT_EQ(image->width, 4 * 8);
    EXPECT_EQ(image->height, 2 * 19);
    ASSERT_EQ(rowCount, 2u);
    EXPECT_EQ(rows[1].startIndex, 5u);
    EXPECT_EQ(rows[1].endIndex, 8u);
    EXPECT_EQ(rows[0].lineWidth, 32u);
    EXPECT_EQ(columns[6], 8u);
    f.bs->FreePool(rows);
    f.Free(image);

    // Wrapping at the image's width.
    std::vector<EfiGraphicsOutputBltPixel> bitmap(20 * 60);
    EfiImageOutput given{20, 60, {bitmap.data()}};
    EfiImageOutput* target = &given;
    ASSERT_EQ(
        f.font->StringToImage(f.font, HiiOutFlags::Wrap, u"abcde", nullptr, &target, 0, 0, nullptr, &rowCount, nullptr),
        EFI_SUCCESS);
    EXPECT_EQ(rowCount, 3u);
}

TEST(HiiFont, TextDrawnOnTheScreenShowsUntilSomethingIsDrawnOverIt)
{
    Font f;
    void* gop = nullptr;
    f.bs->LocateProtocol(&EfiGraphicsOutputProtocol::Id, nullptr, &gop);
    EfiImageOutput screen{800, 600, {}};
    screen.image.screen = static_cast<EfiGraphicsOutputProtocol*>(gop);
    EfiImageOutput* target = &screen;
    ASSERT_EQ(f.font->StringToImage(f.font, HiiOutFlags::DirectToScreen, u"Exit Saving Changes", nullptr, &target, 100,
                                    200, nullptr, nullptr, nullptr),
              EFI_SUCCESS);
    EXPECT_TRUE(f.machine.Shows(u"Saving Changes"));
    EfiGraphicsOutputBltPixel black{};
    auto* display = static_cast<EfiGraphicsOutputProtocol*>(gop);
    display->Blt(display, &black, BltOperation::VideoFill, 0, 0, 0, 190, 800, 20, 0);
    EXPECT_FALSE(f.machine.Shows(u"Saving Changes"));
}

}  // namespace
