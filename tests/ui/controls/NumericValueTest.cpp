/*
 * Checks the conversion, stepping and range rules of numeric questions as plain functions, without
 * a screen or a variable store. Values travel as raw bit patterns in a u64, of which the low bytes
 * given by the format's width count, and the base decides how they are read: 0xFB is 251 in an
 * unsigned byte and -5 in a signed one. The shared formats are copied and altered in one or two
 * fields, so that a case differs from its neighbours in just the rule it tests.
 */
#include <gtest/gtest.h>

#include "ui/controls/NumericValue.h"

namespace {

constexpr NumericFormat Byte{.base = NumericBase::Unsigned, .width = 1, .minimum = 0, .maximum = 255, .step = 1};
// The limits are byte patterns too: compared as unsigned numbers the minimum, 0x80, would lie
// above the maximum, 0x7F, so comparisons must extend the sign first.
constexpr NumericFormat SignedByte{
    .base = NumericBase::Signed, .width = 1, .minimum = 0x80, .maximum = 0x7F, .step = 1};  // -128..127
constexpr NumericFormat Hex16{.base = NumericBase::Hex, .width = 2, .minimum = 0, .maximum = 0xFFFF, .step = 1};

// The adjusted flag marks a typed number that passed a limit and was replaced by it. Moving onto
// the step grid, empty text and Auto change the outcome as well, yet leave it false.
struct EnterCase {
    const char* what;
    NumericFormat format;
    const char16_t* text;
    u64 stored;
    bool adjusted;
};

TEST(NumericValue, EnterJudgesTheWholeTypedNumber)
{
    NumericFormat everyFifth = Byte;
    everyFifth.step = 5;
    NumericFormat autoHex = Hex16;
    // With an Auto option, text that starts with A or holds a letter that is no digit of the base
    // gives defaultValue. So "ab" gives 0x40 and not 0xAB, while "1F" is still read as 0x1F.
    autoHex.autoOption = true;
    autoHex.defaultValue = 0x40;
    NumericFormat autoDecimal = Byte;
    autoDecimal.autoOption = true;
    autoDecimal.defaultValue = 9;
    NumericFormat tenths = Byte;
    // The stored number counts tenths: "12" becomes 120, and "7.25" becomes 72 because the second
    // decimal is dropped.
    tenths.decimals = 1;
    NumericFormat quad{.base = NumericBase::Unsigned, .width = 4, .minimum = 0, .maximum = 0xFFFFFFFF, .step = 1};
    NumericFormat wideByteRange = Byte;
    wideByteRange.maximum = 0x1FF;  // More than the byte holds.

    // The number is judged before it is cut to the width. Cut first, 200 would be the byte 0xC8,
    // which a signed byte reads as -56, in range; judged whole, it exceeds 127 and becomes 0x7F.
    const EnterCase cases[] = {
        {"too big for a byte", Byte, u"300", 255, true},
        {"in range", Byte, u"200", 200, false},
        {"a signed 200 is not -56", SignedByte, u"200", 0x7F, true},
        {"a signed -200 is the minimum", SignedByte, u"-200", 0x80, true},
        {"signed negative in range", SignedByte, u"-5", 0xFB, false},
        {"a second minus is the minimum", SignedByte, u"-5-", 0x80, false},
        {"empty is the minimum", Byte, u"", 0, false},
        {"onto the step grid", everyFifth, u"7", 5, false},
        {"beyond 64 bits saturates", quad, u"99999999999999999999999", 0xFFFFFFFF, true},
        {"hex digits are a number", autoHex, u"1F", 0x1F, false},
        {"a leading A is Auto", autoHex, u"ab", 0x40, false},
        {"a letter beyond f is Auto", autoHex, u"1g", 0x40, false},
        {"any letter is Auto in decimal", autoDecimal, u"x", 9, false},
        {"a fixed point", tenths, u"7.25", 72, false},
        {"a fixed point without a point", tenths, u"12", 120, false},
        {"a range wider than the byte", wideByteRange, u"300", 255, true},
    };
    for (const EnterCase& test : cases) {
        const EnteredValue entered = EnterNumericText(test.format, test.text);
        EXPECT_EQ(entered.value, test.stored) << test.what;
        EXPECT_EQ(entered.adjusted, test.adjusted) << test.what;
    }
}

TEST(NumericValue, FormatsEachBaseAsItIs)
{
    NumericFormat tenths = Byte;
    tenths.decimals = 1;
    NumericFormat signedTenths{.base = NumericBase::Signed, .width = 2, .minimum = 0x8000, .maximum = 0x7FFF};
    signedTenths.decimals = 2;
    NumericFormat unsigned64{.base = NumericBase::Unsigned, .width = 8, .maximum = ~u64{0}};

    EXPECT_EQ(FormatNumericValue(Hex16, 0xBEEF), u"beef");
    EXPECT_EQ(FormatNumericValue(Byte, 0x1FF), u"255");  // Only the question's bytes.
    EXPECT_EQ(FormatNumericValue(SignedByte, 0xFB), u"-5");
    EXPECT_EQ(FormatNumericValue(tenths, 125), u"12.5");
    // The fraction is padded to its two places and the sign stands before the whole: -105
    // hundredths give "-1.05", not "-1.5".
    EXPECT_EQ(FormatNumericValue(signedTenths, static_cast<u16>(-105)), u"-1.05");
    EXPECT_EQ(FormatNumericValue(unsigned64, ~u64{0}), u"18446744073709551615");
}

TEST(NumericValue, StepsStopAtTheEndsWithoutWrapping)
{
    NumericFormat fromTen = Byte;
    fromTen.minimum = 10;
    fromTen.maximum = 20;
    fromTen.step = 4;
    EXPECT_EQ(StepNumericValue(fromTen, 10, true), 14u);
    EXPECT_EQ(StepNumericValue(fromTen, 18, true), std::nullopt);  // 22 would leave the range.
    EXPECT_EQ(StepNumericValue(fromTen, 20, true), std::nullopt);
    EXPECT_EQ(StepNumericValue(fromTen, 10, false), std::nullopt);
    EXPECT_EQ(StepNumericValue(fromTen, 12, false), std::nullopt);  // No wrap below the minimum.
    EXPECT_EQ(StepNumericValue(SignedByte, 0x80, false), std::nullopt);
    // One below zero is -1, returned as the single byte 0xFF and not extended to 64 bits.
    EXPECT_EQ(StepNumericValue(SignedByte, 0, false), 0xFFu);
    NumericFormat noStep = Byte;
    // A step of zero leaves nowhere to go, so the answer is empty and not the same value again.
    noStep.step = 0;
    EXPECT_EQ(StepNumericValue(noStep, 5, true), std::nullopt);
}

TEST(NumericValue, RangeAndWarningCompareByTheBase)
{
    EXPECT_TRUE(IsInRange(SignedByte, 0xFF));  // -1
    EXPECT_FALSE(IsInRange(NumericFormat{.base = NumericBase::Unsigned, .width = 1, .minimum = 1, .maximum = 9}, 0));
    EXPECT_EQ(ClampToRange(NumericFormat{.base = NumericBase::Unsigned, .width = 1, .minimum = 1, .maximum = 9}, 12),
              9u);
    // The threshold is -1 in a signed byte: 5 lies above it and warns, 0xFE is -2 and does not.
    // Compared unsigned, 5 would fall short of 255.
    NumericFormat warnAtMinusOne = SignedByte;
    warnAtMinusOne.warnThreshold = 0xFF;
    EXPECT_TRUE(ReachesWarning(warnAtMinusOne, 0x05));
    EXPECT_FALSE(ReachesWarning(warnAtMinusOne, 0xFE));
}

}  // namespace
