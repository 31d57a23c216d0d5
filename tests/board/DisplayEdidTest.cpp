#include <array>
#include <gtest/gtest.h>

#include "board/services/DisplayEdid.h"

namespace {

// A base block with only the fields that the size depends on: the header, the feature byte and the first detailed
// timing of a 1920 x 1080 display.
std::array<u8, 128> EdidOf1920By1080(u8 features = 0x0A)
{
    std::array<u8, 128> edid{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    edid[24] = features;
    edid[56] = 0x80;  // Horizontal active, low byte; its high nibble is in byte 58.
    edid[58] = 0x70;
    edid[59] = 0x38;  // Vertical active, low byte; its high nibble is in byte 61.
    edid[61] = 0x40;
    return edid;
}

TEST(DisplayEdid, ThePreferredTimingGivesTheDisplaysSize)
{
    const auto timing = ReadPreferredTiming(EdidOf1920By1080());
    ASSERT_TRUE(timing);
    EXPECT_EQ(timing->width, 1920u);
    EXPECT_EQ(timing->height, 1080u);
}

TEST(DisplayEdid, WithoutAPreferredTimingOrAHeaderThereIsNoSize)
{
    EXPECT_EQ(StatusOf(ReadPreferredTiming(EdidOf1920By1080(0x08))), EFI_NOT_FOUND);
    auto broken = EdidOf1920By1080();
    broken[7] = 0xFF;
    EXPECT_EQ(StatusOf(ReadPreferredTiming(broken)), EFI_COMPROMISED_DATA);
    EXPECT_EQ(StatusOf(ReadPreferredTiming(Bytes(EdidOf1920By1080()).first(127))), EFI_COMPROMISED_DATA);
}

}  // namespace
