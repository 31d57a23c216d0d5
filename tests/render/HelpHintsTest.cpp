#include <gtest/gtest.h>

#include "render/GraphicsScreen.h"
#include "render/layout/HelpHints.h"
#include "render/layout/LayoutTable.h"
#include "tests/firmware/Machine.h"

namespace {

TEST(MessageLines, ARunOfLineBreaksEndsOneLine)
{
    EXPECT_EQ(MessageLines(u"first\r\nsecond\n\nthird\r"), (std::vector<StringView>{u"first", u"second", u"third"}));
    EXPECT_EQ(MessageLines(u"one"), (std::vector<StringView>{u"one"}));
    EXPECT_TRUE(MessageLines(u"").empty());
}

class HelpHints : public testing::Test {
protected:
    HelpHints()
    {
        machine_.Attach();
        EXPECT_EQ(OpenGraphicsScreen(), EFI_SUCCESS);
    }
    ~HelpHints() override { CloseGraphicsScreen(); }

    Machine machine_;
};

TEST_F(HelpHints, AShortMessageBoxTakesTheLeastWidthAndTheMarginsAroundItsBody)
{
    ASSERT_EQ(Graphics()->layout, &LayoutTable1024);
    const MessageBoxSize size = SizeMessageBox({}, [](i32) { return 50; });
    EXPECT_EQ(size.width, 372);
    EXPECT_EQ(size.bodyHeight, 50);
    EXPECT_EQ(size.height, 38 + 16 + 8 + 8 + Graphics()->lineHeight + 50);
}

TEST_F(HelpHints, ASecondHintReusesBothLayers)
{
    EXPECT_EQ(ShowQrCodeHint(), EFI_SUCCESS);
    const auto layers = Graphics()->Layers();
    ASSERT_FALSE(layers.empty());
    Layer* text = layers.back();
    EXPECT_EQ(text->x, LayoutTable1024.qrHint.text.x);
    EXPECT_EQ(text->y, LayoutTable1024.qrHint.text.y);
    EXPECT_EQ(ShowQrCodeHint(), EFI_SUCCESS);
    EXPECT_EQ(Graphics()->Layers(), layers) << "no layer was added";
    EXPECT_TRUE(text->dirty);
}

}  // namespace
