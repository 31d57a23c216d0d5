#include <gtest/gtest.h>

#include "render/GraphicsScreen.h"
#include "render/layout/HelpHints.h"
#include "render/layout/LayoutTable.h"
#include "tests/firmware/Machine.h"

namespace {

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
