#include "render/layout/LayoutTable.h"
#include "tests/ui/dialogs/DialogFixture.h"
#include "ui/dialogs/HelpBubble.h"

namespace {

class HelpBubbleTest : public DialogFixture {
protected:
    HelpBubble& Show(StringView text)
    {
        EXPECT_EQ(ShowHelpBubble(text), EFI_SUCCESS);
        HelpBubble* bubble = ShownHelpBubble();
        EXPECT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->Draw(), EFI_SUCCESS);
        return *bubble;
    }
    ~HelpBubbleTest() override { ReleaseHelpBubble(); }

    // The pointer rests away from the bubble, at the top left of the screen.
    EFI_STATUS Tick(HelpBubble& bubble)
    {
        Pointer(0, 0);
        return bubble.HandleAction(Ticks(1));
    }
};

TEST_F(HelpBubbleTest, AOneLineBubbleEndsTenPixelsAboveItsAnchorClearOfTheQrCode)
{
    HelpBubble& bubble = Show(u"Invalid input, auto adjusted!");
    const i32 line = Graphics()->lineHeight;
    const HelpBubbleLayout& layout = LayoutTable1024.helpBubble;
    EXPECT_EQ(bubble.height, line + 30);
    EXPECT_EQ(bubble.BoxLayer()->y, layout.bottom - line - 25 - 15);
    EXPECT_EQ(bubble.BoxLayer()->y + bubble.BoxLayer()->Height(), layout.bottom - 10);
    EXPECT_EQ(bubble.BoxLayer()->x, layout.x - 15);
    EXPECT_EQ(bubble.TextLayer()->x, layout.x);
    EXPECT_EQ(bubble.TextLayer()->Width(), layout.textWidth);
    // The QR code and its hint stand under it, at the foot of the help frame, in both layouts.
    EXPECT_LE(bubble.BoxLayer()->y + bubble.BoxLayer()->Height(), LayoutTable1024.qrHint.text.y);
    EXPECT_LE(LayoutTable1920.helpBubble.bottom - 10, LayoutTable1920.qrHint.text.y);

    HelpBubble& longer = Show(u"A help text long enough to take more than one line in the bubble, which grows upwards");
    EXPECT_GT(longer.height, line + 30);
    EXPECT_EQ(longer.BoxLayer()->y + longer.BoxLayer()->Height(), layout.bottom - 10) << "it grows upwards";
}

TEST_F(HelpBubbleTest, ItWaitsThenFadesAndGoesAndThePointerOverItStopsTheFade)
{
    HelpBubble& bubble = Show(u"Adjusted");
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Tick(bubble), EFI_UNSUPPORTED) << "waiting";
    EXPECT_EQ(Tick(bubble), EFI_UNSUPPORTED) << "the first fade is armed first";
    EXPECT_EQ(bubble.TextLayer()->composition.alpha, 255u);
    EXPECT_EQ(Tick(bubble), EFI_SUCCESS);
    EXPECT_EQ(bubble.TextLayer()->composition.alpha, 245u);
    EXPECT_EQ(bubble.BoxLayer()->composition.alpha, 250u);

    const Layer& box = *bubble.BoxLayer();
    EXPECT_EQ(bubble.HandleAction(MovedTo(u32(box.x + 5), u32(box.y + 5))), EFI_SUCCESS);
    EXPECT_FALSE(bubble.TextLayer()->composition.alphaEnabled) << "opaque while the pointer is over it";
    EXPECT_EQ(bubble.TextLayer()->composition.alpha, 255u);
    EXPECT_EQ(Tick(bubble), EFI_SUCCESS) << "away again, it fades at once: the wait is not started anew";

    int steps = 1;
    while (Tick(bubble) == EFI_SUCCESS)
        ++steps;
    EXPECT_EQ(steps, 25);
    EXPECT_FALSE(bubble.HasText()) << "gone";
    EXPECT_FALSE(bubble.TextLayer()->dirty);
    EXPECT_EQ(bubble.Draw(), EFI_UNSUPPORTED);

    Show(u"Again");
    EXPECT_TRUE(bubble.HasText());
    EXPECT_EQ(bubble.TextLayer()->composition.alpha, 255u);
}

TEST_F(HelpBubbleTest, ANewScreenGetsABubbleOfItsOwn)
{
    const usize withoutBubble = machine_.Pool().Outstanding();
    Show(u"First");
    CloseGraphicsScreen();
    EXPECT_EQ(ShownHelpBubble(), nullptr);
    ASSERT_EQ(OpenGraphicsScreen(), EFI_SUCCESS);
    // The closing took the first bubble and its layers with its screen.
    EXPECT_EQ(machine_.Pool().Outstanding(), withoutBubble);
    EXPECT_EQ(ShowHelpBubble(u"Second"), EFI_SUCCESS);
    ASSERT_NE(ShownHelpBubble(), nullptr);
    EXPECT_TRUE(ShownHelpBubble()->BoxLayer()->Queued());
}

}  // namespace
