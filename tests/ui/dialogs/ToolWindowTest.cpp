#include "render/layout/LayoutTable.h"
#include "render/text/TextMeasure.h"
#include "tests/ui/widgets/WidgetFixture.h"
#include "ui/dialogs/ToolWindow.h"

namespace {

class ToolWindow : public WidgetFixture {
protected:
    std::unique_ptr<PopupWindow> Make()
    {
        auto window = *PopupWindow::Create();
        EXPECT_EQ(window->Initialize(nullptr), EFI_SUCCESS);
        window->SetTitle(u"FAN-Vorda Tuning");
        return window;
    }
};

TEST_F(ToolWindow, StandsAtTheLayoutsRectangleWhateverItIsGiven)
{
    auto window = Make();
    window->SetPosition(300, 300);
    window->SetDimensions(10, 10);
    EXPECT_EQ(window->Bounds(), (Rect{0, 50, 1024, 680}));
    EXPECT_EQ(window->style, PopupWindowStyle::Title | PopupWindowStyle::CloseButton | PopupWindowStyle::Gradient);
    EXPECT_EQ(Graphics()->backdropPopupCount, 1u) << "boxes over it blur nothing more";
    window.reset();
    EXPECT_EQ(Graphics()->backdropPopupCount, 0u);
}

TEST_F(ToolWindow, GlowsAlongItsEdgesOverAFlatBody)
{
    auto window = Make();
    window->style = PopupWindowStyle::CloseButton;
    window->SetWindowColors(0x101010, 0, 0);
    ASSERT_EQ(window->Draw(), EFI_SUCCESS);
    const Surface pixels = window->WindowLayer()->Pixels();
    EXPECT_EQ(pixels.At(500, 2) & ColourMask, 0x085F72u) << "the opaque third row";
    EXPECT_EQ(pixels.At(500, pixels.height - 3) & ColourMask, 0x085F72u) << "mirrored at the bottom";
    EXPECT_EQ(pixels.At(500, 1) & ColourMask, AlphaBlendPixel(0x085F72, 0x101010, 0x3C) & ColourMask);
    EXPECT_EQ(pixels.At(500, 300) & ColourMask, 0x101010u);
}

TEST_F(ToolWindow, OnlyItsCloseButtonTakesActionsAndAClickEndsTheLoop)
{
    auto window = Make();
    ASSERT_EQ(window->Draw(), EFI_SUCCESS);
    const ButtonControl* close = window->CloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->x, LayoutTable1024.toolWindow.closeX);
    EXPECT_EQ(window->HandleAction(Key(ScanCode::Escape)), EFI_UNSUPPORTED);
    EXPECT_EQ(window->HandleAction(ClickAt(close->x + 2, close->y + 2)), EFI_ABORTED);

    window->style = PopupWindowStyle::Title;
    EXPECT_EQ(window->HandleAction(ClickAt(close->x + 2, close->y + 2)), EFI_UNSUPPORTED);
}

TEST_F(ToolWindow, ANewTitleShowsAtTheNextDraw)
{
    auto window = Make();
    window->style = window->style | PopupWindowStyle::TitleLine;
    ASSERT_EQ(window->Draw(), EFI_SUCCESS);
    ASSERT_NE(window->TitleLayer(), nullptr);
    const i32 before = window->TitleLayer()->Width();
    window->SetTitle(u"A much longer title for the page");
    ASSERT_EQ(window->Draw(), EFI_SUCCESS);
    ASSERT_NE(window->TitleLayer(), nullptr);
    EXPECT_GT(window->TitleLayer()->Width(), before);
    ASSERT_NE(window->TitleLine(), nullptr);
    EXPECT_EQ(window->TitleLine()->Width(), window->TitleLayer()->Width()) << "the line follows the title";
}

}  // namespace
