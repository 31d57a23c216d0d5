#include <gtest/gtest.h>

#include "core/support/Firmware.h"
#include "core/support/TextColumns.h"
#include "tests/firmware/Machine.h"
#include "uefi/HiiFont.h"

namespace {

// A machine whose firmware font, like a real one, has wide glyphs for the ideographs, none for the private use
// area, and counts what it is asked.
class Font {
public:
    Font()
    {
        machine_.Attach();
        FreeGlyphWidths();
        void* interface = nullptr;
        SystemTable().bootServices->LocateProtocol(&EfiHiiFontProtocol::Id, nullptr, &interface);
        font_ = static_cast<EfiHiiFontProtocol*>(interface);
        original_ = *font_;
        font_->GetGlyph = GetGlyph;
        questions_ = 0;
        broken_ = false;
    }
    ~Font()
    {
        *font_ = original_;
        FreeGlyphWidths();
    }

    Machine& machine() { return machine_; }
    static usize Questions() { return questions_; }
    static void Break() { broken_ = true; }

private:
    static EFI_STATUS EFIAPI GetGlyph(const EfiHiiFontProtocol* self, char16_t c, const EfiFontDisplayInfo* info,
                                      EfiImageOutput** image, usize* baseline)
    {
        ++questions_;
        if (broken_)
            return EFI_DEVICE_ERROR;
        if (c >= 0xE000 && c < 0xF900)
            return EFI_NOT_FOUND;
        const EFI_STATUS status = original_.GetGlyph(self, c, info, image, baseline);
        if (Succeeded(status) && c >= 0x3000 && c < 0xA000)
            (*image)->width = 16;
        return status;
    }

    Machine machine_;
    EfiHiiFontProtocol* font_ = nullptr;
    static inline EfiHiiFontProtocol original_{};
    static inline usize questions_ = 0;
    static inline bool broken_ = false;
};

TEST(TextColumns, ColumnsCountNineteenAndEscapesTakeNoRoom)
{
    Font font;
    const std::pair<StringView, usize> cases[] = {
        {u"abc", 57},                      // Three narrow glyphs.
        {u"日", 38},                       // One wide one.
        {u"a日b", 76},                     // Both.
        {u"\x1B[1;31mab\x1B{bold#c", 57},  // Escapes take no room.
        {u"ab\x1B[1;3 never closed", 38},  // Nor does what follows one left open.
        {StringView(u"ab\0c", 4), 38},     // The text ends at its terminator.
        {u"\xE000", 19},                   // Measured as a blank.
        {u"", 0},
    };
    for (const auto& [text, width] : cases)
        EXPECT_EQ(MeasureTextWidth(text), width) << text.size();
    EXPECT_EQ(CountTextColumns(u"a日b"), 4u);
    EXPECT_TRUE(IsWideGlyph(u'語'));
    EXPECT_FALSE(IsWideGlyph(u'a'));
}

TEST(TextColumns, EachCharacterAsksTheFontOnce)
{
    Font font;
    EXPECT_EQ(MeasureTextWidth(u"aaa"), 57u);
    EXPECT_EQ(MeasureTextWidth(u"a a"), 57u);
    EXPECT_EQ(Font::Questions(), 2u);

    FreeGlyphWidths();  // As when setup is left: a font that came since is measured anew.
    Font::Break();
    EXPECT_EQ(MeasureTextWidth(u"a"), 0u) << "a font that cannot answer measures nothing";
}

TEST(TextColumns, AFontThatFailsEndsTheMeasureWithWhatWasMeasured)
{
    Font font;
    EXPECT_EQ(MeasureTextWidth(u"ab"), 38u);
    Font::Break();
    EXPECT_EQ(MeasureTextWidth(u"abcd"), 38u);
}

TEST(TextColumns, FitCharsInWidthCountsTheLeadingCharactersThatFit)
{
    Font font;
    const struct {
        StringView text;
        usize columns;
        u16 fit;
    } cases[] = {
        {u"abcdefgh", 5, 5},
        {u"abc", 5, 3},
        {u"", 5, 0},
        {u"abc", 0, 0},
        {u"日本語", 5, 2},
        {u"a日", 2, 1},
        {u"\x1B[1mabcdef", 3, 7},  // The escape goes with the text that follows it.
        {u"ab\x1B[1mcd", 2, 6},    // ... and with the text before it.
        {StringView(u"ab\0cd", 5), 9, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitCharsInWidth(c.text, c.columns), c.fit) << c.text.size() << " in " << c.columns;
}

TEST(TextColumns, RenderStringToBitmapDrawsTheFirstLineInTheColours)
{
    Font font;
    constexpr u32 Red = 0x00FF0000;
    constexpr u32 Blue = 0x000000FF;
    const auto bitmap = RenderStringToBitmap(u"Hello\nWorld", Red, Blue);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, 5 * 8u);
    EXPECT_EQ(bitmap->height, FirmwareFontHeight);
    ASSERT_EQ(bitmap->pixels.size(), bitmap->width * bitmap->height);
    const auto red = std::ranges::count(bitmap->pixels, Red);
    const auto blue = std::ranges::count(bitmap->pixels, Blue);
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, red);
    EXPECT_EQ(static_cast<usize>(red + blue), bitmap->pixels.size());
    EXPECT_EQ(font.machine().Pool().Outstanding(), 1u) << "only the bitmap is left";
}

}  // namespace
