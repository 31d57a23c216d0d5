#include <gtest/gtest.h>

#include "BuildSettings.h"
#include "core/support/PasswordEncoding.h"

namespace {

TEST(PasswordEncoding, IgnoresCaseAndMixesEachCharacterWithItsPosition)
{
    std::u16string lower = u"ab1";
    std::u16string upper = u"AB1";
    DefaultEncodePassword(lower);
    DefaultEncodePassword(upper);
    EXPECT_EQ(lower, upper);

    constexpr u16 m = BuildSettings::PasswordMultiplier;
    EXPECT_EQ(lower[0], u'A' ^ m);
    EXPECT_EQ(lower[1], u'B' ^ static_cast<u16>(2 * m));
    EXPECT_EQ(lower[2], u'1' ^ static_cast<u16>(3 * m));
}

TEST(PasswordEncoding, AnEmptyPasswordStaysEmpty)
{
    std::u16string empty;
    DefaultEncodePassword(empty);
    EXPECT_TRUE(empty.empty());
}

}  // namespace
