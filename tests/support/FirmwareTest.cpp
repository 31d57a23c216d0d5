#include <gtest/gtest.h>
#include <string_view>

#include "core/support/Firmware.h"

namespace {

TEST(Crc32, MatchesTheStandardCheckValue)
{
    constexpr std::string_view check = "123456789";
    EXPECT_EQ(Crc32({reinterpret_cast<const u8*>(check.data()), check.size()}), 0xCBF43926u);
    EXPECT_EQ(Crc32({}), 0u);
}

TEST(Crc32, RefreshedTableHeaderChecksItselfWithTheFieldZeroed)
{
    EfiTableHeader header{.signature = 0x5453595320494249, .revision = 0x20046, .headerSize = sizeof(header)};
    header.crc32 = 0x12345678;
    RefreshTableCrc(header);
    const u32 stored = header.crc32;
    header.crc32 = 0;
    EXPECT_EQ(Crc32(BytesOf(header)), stored);
}

}  // namespace
