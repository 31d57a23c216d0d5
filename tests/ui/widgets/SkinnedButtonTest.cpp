#include "render/Shapes.h"
#include "render/layout/LayoutTable.h"
#include "render/text/TextMeasure.h"
#include "tests/ui/widgets/WidgetFixture.h"
#include "ui/widgets/SkinnedButton.h"

namespace {

constexpr SkinColourSet Colours = {{
    {.outline = 0x101010, .innerOutline = 0x202020, .fill = 0x300000, .gradientMiddle = 0x400000, .text = 0xA0A0A0},
    {.outline = 0x111111, .innerOutline = 0x212121, .fill = 0x003000, .gradientMiddle = 0x004000, .text = 0xB0B0B0},
    {.outline = 0x121212, .innerOutline = 0x222222, .fill = 0x000030, .gradientMiddle = 0x000040, .text = 0xC0C0C0},
}};

class Skinned : public WidgetFixture {
protected:
    std::unique_ptr<SkinnedButton> Make(u16 images, SkinStyle extra = SkinStyle::None)
    {
        auto made = SkinnedButton::Create();
        EXPECT_TRUE(made.has_value());
        std::unique_ptr<SkinnedButton> button = std::move(*made);
        EXPECT_EQ(button->Initialize(nullptr), EFI_SUCCESS);
        button->style = button->style | extra;
        button->SetCallback([this](SkinnedButton& fired, ActionObject& action) {
            ++presses;
            firedBy = &action;
            fired.clicked = true;
        });
        button->SetDimensions(80, 30);
        button->SetPosition(100, 100);
        button->SetColors(Colours);
        button->SetImageMode(images, SkinGradient::None);
        return button;
    }

    static u32 Centre(SkinnedButton& button) { return button.GetLayer()->Pixels().At(40, 15) & ColourMask; }

    int presses = 0;
    ActionObject* firedBy = nullptr;
};

TEST_F(Skinned, InitializeGivesFlatBoxesAndTheLayoutsTagPlace)
{
    auto button = Make(1);
    EXPECT_EQ(button->style, SkinStyle::FlatBoxes);
    EXPECT_EQ(button->tagX, LayoutTable1024.skinnedButton.tagX);
    EXPECT_EQ(button->tagMinimumWidth, 190);
    EXPECT_EQ(button->GetControlHeight({}).error(), EFI_UNSUPPORTED);
}

TEST_F(Skinned, ShowsTheStateImageOfItsStateAndCount)
{
    const struct {
        u16 images;
        SkinState state;
        bool focused;
        u32 fill;
    } cases[] = {
        {1, SkinState::Highlighted, false, 0x300000}, {2, SkinState::None, false, 0x300000},
        {2, SkinState::Highlighted, false, 0x003000}, {2, SkinState::None, true, 0x003000},
        {3, SkinState::Pressed, false, 0x000030},     {3, SkinState::Highlighted, false, 0x003000},
    };
    for (const auto& row : cases) {
        auto button = Make(row.images);
        button->SetState(SkinState::None, row.state);
        button->focus = row.focused;
        ASSERT_EQ(button->Draw(), EFI_SUCCESS);
        EXPECT_EQ(Centre(*button), row.fill) << row.images << " images, state " << u32(row.state);
    }
}

TEST_F(Skinned, TheLayerIsMadeOnceAndRepaintedOnlyAfterAChange)
{
    auto button = Make(2);
    ASSERT_EQ(button->Draw(), EFI_SUCCESS);
    Layer* layer = button->GetLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(button->drawn);
    layer->Pixels().At(40, 15) = 0x123456;
    ASSERT_EQ(button->Draw(), EFI_SUCCESS);
    EXPECT_EQ(button->GetLayer(), layer);
    EXPECT_EQ(Centre(*button), 0x123456u) << "no change, no repaint";
    EXPECT_TRUE(layer->dirty);

    button->SetState(SkinState::All, SkinState::None);
    EXPECT_TRUE(button->drawn) << "a state that stays the same does not repaint";
    button->SetState(SkinState::All, SkinState::Highlighted);
    EXPECT_FALSE(button->drawn);
    ASSERT_EQ(button->Draw(), EFI_SUCCESS);
    EXPECT_EQ(Centre(*button), 0x003000u);
}

TEST_F(Skinned, TranslucentWithAlphaZeroShowsOnlyWhatLayBeneath)
{
    FillRect(Graphics()->screenCopy.View().Sub({100, 100, 80, 30}), 0x336699);
    auto button = Make(1, SkinStyle::Translucent);
    button->alpha = 0;
    ASSERT_EQ(button->Draw(), EFI_SUCCESS);
    EXPECT_EQ(Centre(*button), 0x336699u);

    button->SetPosition(100, 100);
    EXPECT_TRUE(button->drawn) << "the same place does not repaint";
    button->SetPosition(110, 100);
    EXPECT_FALSE(button->drawn);
    EXPECT_EQ(button->GetLayer()->x, 110);
}

TEST_F(Skinned, AFaceOfOneColourIsKeptAsOneRowThatCoversEveryRow)
{
    auto outlined = Make(1, SkinStyle::Outlined);
    EXPECT_EQ(outlined->StateImage(0).Height(), 30) << "an outline makes the rows differ";

    FillRect(Graphics()->screenCopy.View().Sub({100, 100, 80, 30}), 0x336699);
    auto flat = Make(1, SkinStyle::Translucent);
    flat->alpha = 128;
    SkinColourSet one = Colours;
    one[0].outline = one[0].innerOutline = one[0].fill;
    flat->SetColors(one);
    flat->SetImageMode(1, SkinGradient::None);
    EXPECT_EQ(flat->StateImage(0).Height(), 1);
    ASSERT_EQ(flat->Draw(), EFI_SUCCESS);
    const u32 blended = AlphaBlendPixel(0x300000, 0x336699, 128);
    for (const auto [x, y] : {std::pair{0, 0}, std::pair{40, 15}, std::pair{79, 29}})
        EXPECT_EQ(flat->GetLayer()->Pixels().At(x, y) & ColourMask, blended) << x << "," << y;
}

TEST_F(Skinned, PointerHighlightsOnceClicksFireAndEnterNeedsHighlightOrFocus)
{
    auto button = Make(2);
    EXPECT_EQ(button->HandleAction(MovedTo(120, 110)), EFI_SUCCESS);
    EXPECT_TRUE(button->Has(SkinState::Highlighted));
    EXPECT_EQ(button->HandleAction(MovedTo(121, 110)), EFI_UNSUPPORTED) << "further moves go to the owner";
    EXPECT_EQ(button->HandleAction(MovedTo(300, 300)), EFI_SUCCESS);
    EXPECT_FALSE(button->Has(SkinState::Highlighted));
    EXPECT_EQ(button->HandleAction(MovedTo(300, 301)), EFI_UNSUPPORTED);

    EXPECT_EQ(button->HandleAction(Enter()), EFI_UNSUPPORTED);
    button->focus = true;
    EXPECT_EQ(button->HandleAction(Enter()), EFI_SUCCESS);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(firedBy, action_.get());
    EXPECT_TRUE(button->clicked);
    EXPECT_EQ(button->HandleAction(ClickAt(179, 129)), EFI_SUCCESS);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(button->HandleAction(Key(ScanCode::Up)), EFI_UNSUPPORTED);
    EXPECT_FALSE(button->clicked) << "cleared by every action";
}

TEST_F(Skinned, ADisabledButtonOrOneWithoutCallbackFiresNothing)
{
    auto button = Make(2);
    button->SetState(SkinState::All, SkinState::Disabled);
    EXPECT_EQ(button->HandleAction(MovedTo(120, 110)), EFI_UNSUPPORTED);
    EXPECT_EQ(button->HandleAction(ClickAt(120, 110)), EFI_UNSUPPORTED);
    EXPECT_EQ(presses, 0);

    auto silent = Make(2);
    silent->SetCallback(nullptr);
    EXPECT_EQ(silent->HandleAction(ClickAt(120, 110)), EFI_UNSUPPORTED);
}

TEST_F(Skinned, TheTagIsAtLeastItsMinimumWideAndGrowsForALongText)
{
    for (const auto& [text, wide] : {std::pair{u"ab", false}, std::pair{u"A label tag that is much wider", true}}) {
        auto button = Make(1, SkinStyle::Text | SkinStyle::LabelTag);
        button->SetText(text);
        ASSERT_EQ(button->Draw(), EFI_SUCCESS);
        Layer* tag = button->TagLayer();
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->x, button->tagX);
        EXPECT_EQ(tag->y, button->tagY);
        if (wide)
            EXPECT_GT(tag->Width(), GetStringPixelWidth(text, 0, 0));
        else
            EXPECT_EQ(tag->Width(), button->tagMinimumWidth);
        ASSERT_EQ(button->Draw(), EFI_SUCCESS);
        EXPECT_EQ(button->TagLayer(), tag) << "built once";
    }
}

TEST_F(Skinned, DestroyingPutsTheScreenBack)
{
    FlushLayers();
    const u32 before = Composed(140, 115);
    auto button = Make(1);
    ASSERT_EQ(button->Draw(), EFI_SUCCESS);
    FlushLayers();
    EXPECT_EQ(Composed(140, 115), 0x300000u);
    button.reset();
    EXPECT_EQ(Composed(140, 115), before);
}

}  // namespace
