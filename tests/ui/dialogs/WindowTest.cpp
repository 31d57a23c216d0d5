#include "render/GraphicsScreen.h"
#include "render/layout/LayoutTable.h"
#include "tests/ui/dialogs/DialogFixture.h"
#include "ui/dialogs/Window.h"

namespace {

class Window : public DialogFixture {
protected:
    std::unique_ptr<WindowBase> Make(u16 x, u16 y, u16 width, u16 height, WindowStyle style = WindowStyle::Default)
    {
        auto window = std::make_unique<WindowBase>();
        EXPECT_EQ(window->Initialize(nullptr), EFI_SUCCESS);
        window->SetStyle(style);
        window->SetPosition(x, y);
        window->SetDimensions(width, height);
        window->title = u"Window";
        return window;
    }

    static Layer* Top() { return Graphics()->Layers().back(); }
};

TEST_F(Window, ItsLayerTakesTheMarginsOfItsShadow)
{
    auto window = Make(100, 100, 400, 300);
    EXPECT_EQ(window->Draw(), EFI_SUCCESS);
    const Rect layer = window->LayerRect();
    EXPECT_EQ(layer, (Rect{90, 90, 425, 325}));
    const auto& layers = Graphics()->Layers();
    EXPECT_TRUE(std::ranges::any_of(layers, [&](const Layer* l) { return l->Bounds() == layer; }));
}

TEST_F(Window, AFlatWindowIsAPanelInsideABorder)
{
    auto window = Make(200, 200, 120, 80, WindowStyle::None);
    ASSERT_EQ(window->Draw(), EFI_SUCCESS);
    FlushLayers();
    EXPECT_EQ(window->LayerRect(), (Rect{200, 200, 120, 80})) << "no margins";
    EXPECT_EQ(Composed(200, 200), window->borderColour);
    EXPECT_EQ(Composed(319, 279), window->borderColour);
    EXPECT_EQ(Composed(260, 240), window->panelColour);
}

TEST_F(Window, GoingPutsBackWhatLayUnderIt)
{
    FlushLayers();
    const u32 before = Shown(300, 300);
    auto window = Make(250, 250, 200, 150, WindowStyle::Glass | WindowStyle::Panel);
    ASSERT_EQ(window->Draw(), EFI_SUCCESS);
    FlushLayers();
    EXPECT_EQ(Shown(300, 300), window->panelColour);
    window.reset();
    EXPECT_EQ(Shown(300, 300), before);
}

TEST_F(Window, OnlyTheOutermostOfNestedWindowsBlursTheScreenAndEachReleasesIt)
{
    auto outer = Make(100, 100, 400, 300);
    ASSERT_EQ(outer->Draw(), EFI_SUCCESS);
    EXPECT_EQ(Graphics()->backdropPopupCount, 1u);
    auto inner = Make(200, 200, 200, 100);
    ASSERT_EQ(inner->Draw(), EFI_SUCCESS);
    EXPECT_EQ(Graphics()->backdropPopupCount, 2u);
    inner.reset();
    EXPECT_EQ(Graphics()->backdropPopupCount, 1u) << "the outer window keeps the backdrop";
    outer.reset();
    EXPECT_EQ(Graphics()->backdropPopupCount, 0u);
}

TEST_F(Window, ItsCloseButtonEndsItsLoopAndOtherActionsPassOn)
{
    auto window = Make(100, 100, 400, 300);
    ASSERT_EQ(window->Draw(), EFI_SUCCESS);
    const auto& layout = LayoutTable1024.window;
    const Layer* button = Top();
    EXPECT_EQ(button->x + button->Width(), 100 + 400 - layout.closeInsetRight) << "in the top-right corner";
    EXPECT_EQ(window->HandleAction(ClickAt(300, 300)), EFI_UNSUPPORTED);
    EXPECT_EQ(window->HandleAction(ClickAt(u32(button->x + 2), u32(button->y + 2))), EFI_ABORTED);

    auto plain = Make(100, 100, 400, 300, WindowStyle::Default & ~WindowStyle::CloseButton);
    ASSERT_EQ(plain->Draw(), EFI_SUCCESS);
    EXPECT_EQ(plain->HandleAction(Key(ScanCode::Escape)), EFI_UNSUPPORTED) << "the derived window takes the keys";
}

}  // namespace
