#include <gtest/gtest.h>

#include "post/hooks/LegacyDeviceIdentity.h"

namespace {

// IDENTIFY data whose serial number field (words 10 to 19) holds `serial` as ATA stores it: two characters a word,
// the first in the high byte.
std::array<u8, 512> IdentifyWithSerial(std::string_view serial)
{
    std::array<u8, 512> identify{};
    std::string padded(serial);
    padded.resize(20, ' ');
    for (usize i = 0; i < 20; i += 2) {
        identify[20 + i] = static_cast<u8>(padded[i + 1]);
        identify[20 + i + 1] = static_cast<u8>(padded[i]);
    }
    return identify;
}

std::string IdentityText(const LegacyDeviceIdentity& identity)
{
    return std::string(identity.data(), std::find(identity.begin(), identity.end(), '\0'));
}

TEST(LegacyDeviceIdentity, TheAtaSerialIsSwappedTrimmedAndCutAtNineteenCharacters)
{
    const struct {
        std::string_view serial;
        std::string_view identity;
    } cases[] = {
        {"  WD-WCC4E1234567", "WD-WCC4E1234567"},
        {"S3Z9NB0K123456A    ", "S3Z9NB0K123456A"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRS"},  // The stored form keeps 19 of the 20.
        {"", ""},
    };
    for (const auto& row : cases) {
        const LegacyDeviceIdentity identity = AtaSerialIdentity(IdentifyWithSerial(row.serial));
        EXPECT_EQ(IdentityText(identity), row.identity) << row.serial;
        EXPECT_TRUE(std::all_of(identity.begin() + row.identity.size(), identity.end(), [](char c) { return c == 0; }));
    }
}

}  // namespace
