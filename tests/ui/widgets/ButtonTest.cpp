#include "render/images/ImageDecoder.h"
#include "render/layout/LayoutTable.h"
#include "tests/ui/widgets/WidgetFixture.h"
#include "ui/widgets/Button.h"

namespace {

class Button : public WidgetFixture {
protected:
    std::unique_ptr<ButtonControl> Make(u16 x, u16 y, u16 width, u16 height, const char16_t* label = nullptr)
    {
        auto button = CreateButton(
            [this](ButtonControl& pressed, ActionObject& action) {
                ++presses;
                pressedBy = &action;
                pressed.pressedMark = markOnPress;
            },
            x, y, label);
        EXPECT_TRUE(button.has_value());
        (*button)->SetDimensions(width, height);
        return std::move(*button);
    }

    static u32 Pixel(ButtonControl& button, i32 x, i32 y) { return button.GetLayer()->Pixels().At(x, y) & ColourMask; }

    // A 90 x 30 button of one flat colour with that label, drawn.
    std::unique_ptr<ButtonControl> DrawFlat(const char16_t* label)
    {
        constexpr ButtonStyle Flat = static_cast<ButtonStyle>(u32(BoxStyle::Fill));
        auto button = Make(10, 10, 90, 30, label);
        button->SetTextColors(Flat, Flat, Flat);
        EXPECT_EQ(button->Draw(), EFI_SUCCESS);
        return button;
    }

    int presses = 0;
    ActionObject* pressedBy = nullptr;
    bool markOnPress = false;
};

TEST_F(Button, ThePointerIsInsideFromItsLeftAndTopEdgesUpToItsRightAndBottomEdges)
{
    auto button = Make(100, 50, 40, 20);
    const struct {
        u32 x, y;
        bool inside;
    } cases[] = {
        {100, 50, true}, {139, 69, true}, {140, 50, false}, {100, 70, false}, {99, 60, false}, {120, 49, false},
    };
    for (const auto& point : cases) {
        presses = 0;
        const EFI_STATUS status = button->HandleAction(ClickAt(point.x, point.y));
        EXPECT_EQ(presses, point.inside ? 1 : 0) << point.x << "," << point.y;
        EXPECT_EQ(status, point.inside ? EFI_SUCCESS : EFI_UNSUPPORTED) << point.x << "," << point.y;
    }
    EXPECT_EQ(pressedBy, action_.get()) << "the callback gets the action that pressed";
}

TEST_F(Button, MovingOverHighlightsItOnceAndLeavingClearsIt)
{
    auto button = Make(10, 10, 30, 20);
    button->drawn = true;
    EXPECT_EQ(button->HandleAction(MovedTo(15, 15)), EFI_SUCCESS);
    EXPECT_TRUE(button->Has(ButtonState::Highlighted));
    EXPECT_FALSE(button->drawn);
    button->drawn = true;
    EXPECT_EQ(button->HandleAction(MovedTo(16, 15)), EFI_UNSUPPORTED) << "the owner may pass it on";
    EXPECT_TRUE(button->drawn);
    EXPECT_EQ(button->HandleAction(MovedTo(200, 15)), EFI_SUCCESS);
    EXPECT_FALSE(button->Has(ButtonState::Highlighted));
    EXPECT_EQ(button->HandleAction(MovedTo(201, 15)), EFI_UNSUPPORTED);
    EXPECT_EQ(presses, 0);
}

TEST_F(Button, EnterPressesOnlyAFocusedOrHighlightedButton)
{
    auto button = Make(10, 10, 30, 20);
    EXPECT_EQ(button->HandleAction(Enter()), EFI_UNSUPPORTED);
    EXPECT_EQ(button->HandleAction(Ticks(3)), EFI_UNSUPPORTED);
    button->SetFocus(true);
    EXPECT_EQ(button->HandleAction(Enter()), EFI_SUCCESS);
    button->SetFocus(false);
    button->SetState(ButtonState::All, ButtonState::Highlighted);
    EXPECT_EQ(button->HandleAction(Enter()), EFI_SUCCESS);
    EXPECT_EQ(button->HandleAction(Key(ScanCode::Up)), EFI_UNSUPPORTED);
    EXPECT_EQ(presses, 2);
}

TEST_F(Button, TheMarkTellsOnlyOfAPressInThatVeryCall)
{
    auto button = Make(10, 10, 30, 20);
    markOnPress = true;
    button->HandleAction(ClickAt(12, 12));
    EXPECT_TRUE(button->pressedMark);
    button->HandleAction(MovedTo(12, 13));
    EXPECT_FALSE(button->pressedMark);

    button->pressedMark = true;
    button->SetState(ButtonState::All, ButtonState::Disabled);
    EXPECT_EQ(button->HandleAction(ClickAt(12, 12)), EFI_UNSUPPORTED);
    EXPECT_EQ(button->HandleAction(MovedTo(13, 13)), EFI_UNSUPPORTED);
    button->SetFocus(true);
    EXPECT_EQ(button->HandleAction(Enter()), EFI_UNSUPPORTED);
    EXPECT_FALSE(button->pressedMark);
    EXPECT_EQ(presses, 1);
}

TEST_F(Button, ABoxTakesTheFillOfItsLook)
{
    constexpr ButtonStyle Flat = static_cast<ButtonStyle>(u32(BoxStyle::Outline | BoxStyle::Fill));
    const struct {
        ButtonState state;
        bool focus;
        u32 fill;
    } cases[] = {
        {ButtonState::None, false, 0x2A2A2A},
        {ButtonState::Highlighted, false, 0x015267},
        {ButtonState::None, true, 0x015267},
        {ButtonState::Selected, false, 0x490004},
        {ButtonState::Selected | ButtonState::Highlighted, false, 0x015267},
        {ButtonState::Disabled | ButtonState::Highlighted, false, 0x260003},
    };
    for (const auto& look : cases) {
        auto button = Make(10, 10, 40, 20);
        button->SetTextColors(Flat, Flat, Flat);
        button->SetState(ButtonState::None, look.state);
        button->focus = look.focus;
        ASSERT_EQ(button->Draw(), EFI_SUCCESS);
        EXPECT_EQ(Pixel(*button, 20, 10), look.fill) << u32(look.state) << " " << look.focus;
        if (!button->Has(ButtonState::Disabled))
            EXPECT_EQ(Pixel(*button, 0, 10), 0x3F3F3Fu) << "the outline";
    }
}

TEST_F(Button, OnlyAChangeOfItsPixelsRepaintsADrawnButton)
{
    constexpr ButtonStyle Flat = static_cast<ButtonStyle>(u32(BoxStyle::Fill));
    auto button = Make(10, 10, 40, 20, u"Ok");
    button->SetTextColors(Flat, Flat, Flat);
    ASSERT_EQ(button->Draw(), EFI_SUCCESS);
    FlushLayers();
    EXPECT_EQ(Composed(12, 12), 0x2A2A2Au);

    button->SetTextColors(ButtonStyle::Normal, ButtonStyle::Highlighted, ButtonStyle::Normal);
    EXPECT_TRUE(button->drawn) << "style words alone keep the pixels";
    button->SetFillColors(0, 0, 0, 0, 0, 0, 0x123456, 0xFFFFFF, 0xFFFFFF);
    EXPECT_FALSE(button->drawn);
    button->SetTextColors(Flat, Flat, Flat);
    ASSERT_EQ(button->Draw(), EFI_SUCCESS);
    FlushLayers();
    EXPECT_EQ(Composed(12, 12), 0x123456u);
}

TEST_F(Button, StateImagesGiveItsSizeAndFollowTheLook)
{
    const LayoutTable& layout = *Graphics()->layout;
    auto button = Make(200, 100, 5, 5);
    const std::array files = {layout.images.backButton, layout.images.backButtonFocused};
    ASSERT_EQ(button->SetImage(ButtonImageMode::TwoStates, files), EFI_SUCCESS);
    const auto normal = LoadImageByGuid(files[0]);
    const auto focused = LoadImageByGuid(files[1]);
    ASSERT_TRUE(normal && focused);
    EXPECT_EQ(button->width, focused->pixels.Width());
    EXPECT_EQ(button->height, focused->pixels.Height());

    const auto shows = [&](const LoadedImage& image) {
        const ConstSurface expected = image.pixels.View();
        for (i32 y = 0; y < expected.height; ++y)
            for (i32 x = 0; x < expected.width; ++x)
                if (button->GetLayer()->Pixels().At(x, y) != expected.At(x, y))
                    return false;
        return true;
    };
    ASSERT_EQ(button->Draw(), EFI_SUCCESS);
    EXPECT_TRUE(shows(*normal));
    EXPECT_TRUE(button->GetLayer()->composition.perPixelAlpha);
    button->HandleAction(MovedTo(201, 101));
    ASSERT_EQ(button->Draw(), EFI_SUCCESS);
    EXPECT_TRUE(shows(*focused));
}

TEST_F(Button, BackArrowImagesAreDecodedOnceForTheScreen)
{
    const LayoutTable& layout = *Graphics()->layout;
    const std::array files = {layout.images.backButton, layout.images.backButtonFocused};
    auto first = Make(0, 0, 1, 1);
    ASSERT_EQ(first->SetImage(ButtonImageMode::BackArrow, files), EFI_SUCCESS);
    EXPECT_EQ(first->ImageMode(), ButtonImageMode::TwoStates);
    CachedImage& cached = Graphics()->imageCache[usize(ImageCacheSlot::Button)];
    ASSERT_FALSE(cached.pixels.Empty());
    EXPECT_EQ(first->width, cached.pixels.Width());
    // What the next button copies comes from the cache, not from the volume.
    cached.pixels.View().At(0, 0) = 0x00ABCDEF;
    auto second = Make(0, 0, 1, 1);
    ASSERT_EQ(second->SetImage(ButtonImageMode::BackArrow, files), EFI_SUCCESS);
    EXPECT_EQ(second->StateImage(0).View().At(0, 0), 0x00ABCDEFu);
    EXPECT_NE(first->StateImage(0).View().At(0, 0), 0x00ABCDEFu) << "each button has its own copy";
}

TEST_F(Button, AGlyphIsDrawnInTheGlyphColourAtTheCentre)
{
    auto button = Make(0, 0, 21, 14);
    button->SetFillColors(0x3F3F3F, 0xB2EFFF, 0x00FF00, 0x260003, 0x015267, 0x490004, 0x2A2A2A, 0, 0);
    ASSERT_EQ(button->SetImage(ButtonImageMode::DownArrow), EFI_SUCCESS);
    ASSERT_EQ(button->Draw(), EFI_SUCCESS);
    // A 7 x 4 triangle pointing down, placed at ((21 - 7) / 2, (14 - 4) / 2).
    for (i32 x = 7; x < 14; ++x)
        EXPECT_EQ(Pixel(*button, x, 5), 0x00FF00u) << x;
    EXPECT_EQ(Pixel(*button, 10, 8), 0x00FF00u) << "the tip";
    EXPECT_NE(Pixel(*button, 7, 8), 0x00FF00u);
}

TEST_F(Button, LabelsStandOnOneBaselineWhateverReachesBelowIt)
{
    // The rows that a label's ink takes in its button, top and bottom.
    const auto inkRows = [&](const char16_t* label) {
        auto button = DrawFlat(label);
        std::pair<i32, i32> rows{-1, -1};
        for (i32 y = 0; y < button->height; ++y)
            for (i32 x = 0; x < button->width; ++x)
                if (Pixel(*button, x, y) != 0x2A2A2A) {
                    rows.first = rows.first < 0 ? y : rows.first;
                    rows.second = y;
                }
        return rows;
    };
    const auto plain = inkRows(u"OK");
    const auto descending = inkRows(u"OKgy");
    ASSERT_GE(plain.first, 0);
    EXPECT_EQ(descending.first, plain.first) << "the capitals of both at one height";
    EXPECT_GT(descending.second, plain.second) << "the descenders below the line";
    // The capitals are centred.
    EXPECT_LE(std::abs(plain.first + plain.second + 1 - 30), 1);
}

TEST_F(Button, ALabelWithColourEscapesShowsItsFirstRunInThatRunsColour)
{
    const auto pixels = [&](const char16_t* label) {
        auto button = DrawFlat(label);
        const ConstSurface shown = button->GetLayer()->Pixels();
        return std::vector<u32>(shown.Row(0), shown.Row(0) + shown.width * shown.height);
    };
    EXPECT_EQ(pixels(u"Ok\x1b[0;31;40mCancel"), pixels(u"Ok")) << "neither the escape nor the run behind it shows";

    // A label that opens with an escape is drawn in its colour, bright red, over the box.
    bool red = false;
    for (const u32 pixel : pixels(u"\x1b[1;31;40mOk")) {
        const u32 r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
        EXPECT_FALSE(g > r || b > r) << std::hex << pixel;
        red = red || r > 0x80;
    }
    EXPECT_TRUE(red);
}

}  // namespace
