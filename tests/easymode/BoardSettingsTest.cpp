/*
 * Checks that FormatReading puts the decimal point where the count of decimals asks for it, and
 * that input it can't format yields an empty optional.
 */
#include <gtest/gtest.h>

#include "easymode/BoardSettings.h"

namespace {

TEST(Readings, AreFixedPointTextsWithTheirDecimals)
{
    struct Case {
        i64 value;
        ReadingUnit unit;
        u8 decimals;
        const char16_t* text;
    };
    // With three decimals, 5 becomes 0.005: zeros fill the places down to one digit before the
    // point. Degrees adds no sign to the number, while Rpm appends its name.
    for (const Case& reading : {
             Case{451, ReadingUnit::Degrees, 1, u"45.1"}, Case{905, ReadingUnit::Degrees, 1, u"90.5"},
             Case{450, ReadingUnit::Degrees, 1, u"45.0"}, Case{1104, ReadingUnit::Plain, 3, u"1.104"},
             Case{5, ReadingUnit::Plain, 3, u"0.005"}, Case{0, ReadingUnit::Degrees, 1, u"0.0"},
             Case{1850, ReadingUnit::Rpm, 0, u"1850 RPM"},
             Case{123456, ReadingUnit::Plain, 0, u"23456"},  // Five digits at most: the low ones stay.
         })
        EXPECT_EQ(FormatReading(reading.value, reading.unit, reading.decimals), String(reading.text)) << reading.value;
}

TEST(Readings, ANegativeValueOrAnUnknownUnitGivesNoText)
{
    EXPECT_EQ(FormatReading(-50, ReadingUnit::Degrees, 1), std::nullopt);
    EXPECT_EQ(FormatReading(50, static_cast<ReadingUnit>(7), 1), std::nullopt);
}

}  // namespace
