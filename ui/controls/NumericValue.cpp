#include "ui/controls/NumericValue.h"

#include <algorithm>
#include <limits>

namespace {

constexpr u64 SignedMagnitudeLimit = u64{1} << 63;  // Of the most negative i64.

bool IsSigned(const NumericFormat& format)
{
    return format.base == NumericBase::Signed;
}

bool IsDigitOfBase(const NumericFormat& format, char16_t c)
{
    return format.base == NumericBase::Hex ? HexDigitValue(c).has_value() : IsDigit(c);
}

bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

u64 Power10(u8 exponent)
{
    u64 power = 1;
    for (u8 i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// a * b + c, stopping at the largest u64.
u64 SaturatingMultiplyAdd(u64 a, u64 b, u64 c)
{
    u64 product = 0;
    u64 sum = 0;
    if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum))
        return std::numeric_limits<u64>::max();
    return sum;
}

// The range as the base compares it: unsigned values within the width, signed ones sign-extended.
struct UnsignedRange {
    u64 low;
    u64 high;
};
UnsignedRange UnsignedBounds(const NumericFormat& format)
{
    const u64 mask = WidthMask(format.width);
    return {std::min(format.minimum, mask), std::min(format.maximum, mask)};
}

struct SignedRange {
    i64 low;
    i64 high;
};
SignedRange SignedBounds(const NumericFormat& format)
{
    return {SignedValue(format, format.minimum), SignedValue(format, format.maximum)};
}

i64 SaturatedSigned(const TypedNumber& number)
{
    if (number.negative)
        return number.magnitude >= SignedMagnitudeLimit ? std::numeric_limits<i64>::min()
                                                        : -static_cast<i64>(number.magnitude);
    return number.magnitude > static_cast<u64>(std::numeric_limits<i64>::max()) ? std::numeric_limits<i64>::max()
                                                                                : static_cast<i64>(number.magnitude);
}

String Decimal(u64 magnitude)
{
    String digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    return digits;
}

String Hexadecimal(u64 value)
{
    constexpr char16_t Digits[] = u"0123456789abcdef";
    String digits;
    do {
        digits.insert(digits.begin(), Digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return digits;
}

// The magnitude with its fixed point: the integer part, a point and the decimals padded with zeros.
String WithDecimals(u64 magnitude, u8 decimals)
{
    if (decimals == 0)
        return Decimal(magnitude);
    const u64 divisor = Power10(decimals);
    String fraction = Decimal(magnitude % divisor);
    fraction.insert(fraction.begin(), decimals - std::min<usize>(decimals, fraction.size()), u'0');
    return Decimal(magnitude / divisor) + u'.' + fraction;
}

}  // namespace

u64 WidthMask(u8 width)
{
    return width >= 8 ? std::numeric_limits<u64>::max() : (u64{1} << (8 * width)) - 1;
}

i64 SignedValue(const NumericFormat& format, u64 value)
{
    if (format.width >= 8)
        return static_cast<i64>(value);
    const u32 shift = 64 - 8 * format.width;
    return static_cast<i64>(value << shift) >> shift;
}

bool IsInRange(const NumericFormat& format, u64 value)
{
    if (IsSigned(format)) {
        const auto [low, high] = SignedBounds(format);
        const i64 number = SignedValue(format, value);
        return number >= low && number <= high;
    }
    const auto [low, high] = UnsignedBounds(format);
    return value >= low && value <= high;
}

u64 ClampToRange(const NumericFormat& format, u64 value)
{
    if (IsSigned(format)) {
        const auto [low, high] = SignedBounds(format);
        const i64 number = SignedValue(format, value);
        return number > high ? format.maximum : number < low ? format.minimum : value;
    }
    const auto [low, high] = UnsignedBounds(format);
    return std::clamp(value, low, std::max(low, high));
}

bool ReachesWarning(const NumericFormat& format, u64 value)
{
    if (!format.warnThreshold)
        return false;
    if (IsSigned(format))
        return SignedValue(format, value) >= SignedValue(format, *format.warnThreshold);
    return (value & WidthMask(format.width)) >= *format.warnThreshold;
}

String FormatNumericValue(const NumericFormat& format, u64 value)
{
    value &= WidthMask(format.width);
    switch (format.base) {
    case NumericBase::Hex:
        return Hexadecimal(value);
    case NumericBase::Unsigned:
        return WithDecimals(value, format.decimals);
    case NumericBase::Signed:
        break;
    }
    const i64 number = SignedValue(format, value);
    const u64 magnitude = number < 0 ? u64{0} - static_cast<u64>(number) : static_cast<u64>(number);
    return (number < 0 ? u"-" : u"") + WithDecimals(magnitude, format.decimals);
}

bool MeansAuto(const NumericFormat& format, StringView text)
{
    if (!text.empty() && ToLower(text.front()) == u'a')
        return true;
    return std::ranges::any_of(text, [&](char16_t c) { return IsLetter(c) && !IsDigitOfBase(format, c); });
}

TypedNumber ParseTypedNumber(const NumericFormat& format, StringView text)
{
    TypedNumber number;
    usize at = 0;
    if (IsSigned(format) && at < text.size() && text[at] == u'-') {
        number.negative = true;
        ++at;
    }
    const u64 radix = format.base == NumericBase::Hex ? 16 : 10;
    auto digit = [&](char16_t c) -> u64 { return format.base == NumericBase::Hex ? *HexDigitValue(c) : c - u'0'; };
    for (; at < text.size() && IsDigitOfBase(format, text[at]); ++at)
        number.magnitude = SaturatingMultiplyAdd(number.magnitude, radix, digit(text[at]));

    if (format.decimals == 0)
        return number;
    // The decimals after a point count as digits; missing ones are zeros, and further ones are dropped.
    u8 decimals = 0;
    if (at < text.size() && text[at] == u'.') {
        for (++at; decimals < format.decimals && at < text.size() && IsDigitOfBase(format, text[at]); ++at, ++decimals)
            number.magnitude = SaturatingMultiplyAdd(number.magnitude, radix, digit(text[at]));
    }
    for (; decimals < format.decimals; ++decimals)
        number.magnitude = SaturatingMultiplyAdd(number.magnitude, radix, 0);
    return number;
}

EnteredValue EnterNumericText(const NumericFormat& format, StringView text)
{
    const bool secondMinus = IsSigned(format) && std::ranges::count(text, u'-') > 1;
    if (text.empty() || secondMinus)
        return {ClampToRange(format, format.minimum), false};

    const u64 mask = WidthMask(format.width);
    if (format.autoOption && MeansAuto(format, text))
        return {ClampToRange(format, format.defaultValue) & mask, !IsInRange(format, format.defaultValue)};

    const TypedNumber number = ParseTypedNumber(format, text);
    EnteredValue entered;
    if (IsSigned(format)) {
        const auto [low, high] = SignedBounds(format);
        i64 value = SaturatedSigned(number);
        entered.adjusted = value < low || value > high;
        value = value > high ? high : value < low ? low : value;
        if (format.step > 1)
            value -= static_cast<i64>((static_cast<u64>(value) - static_cast<u64>(low)) % format.step);
        entered.value = static_cast<u64>(value) & mask;
        return entered;
    }
    const auto [low, high] = UnsignedBounds(format);
    u64 value = number.magnitude;
    entered.adjusted = value < low || value > high;
    value = std::clamp(value, low, std::max(low, high));
    if (format.step > 1)
        value -= (value - low) % format.step;
    entered.value = value;
    return entered;
}

std::optional<u64> StepNumericValue(const NumericFormat& format, u64 value, bool up)
{
    if (format.step == 0)
        return std::nullopt;
    const u64 mask = WidthMask(format.width);
    if (IsSigned(format)) {
        const auto [low, high] = SignedBounds(format);
        const i64 number = SignedValue(format, value);
        i64 next = 0;
        const i64 step = format.step > static_cast<u64>(std::numeric_limits<i64>::max())
                             ? std::numeric_limits<i64>::max()
                             : static_cast<i64>(format.step);
        const bool overflow =
            up ? __builtin_add_overflow(number, step, &next) : __builtin_sub_overflow(number, step, &next);
        if (overflow || (up ? number >= high || next > high : number <= low || next < low))
            return std::nullopt;
        return static_cast<u64>(next) & mask;
    }
    const auto [low, high] = UnsignedBounds(format);
    value &= mask;
    if (up) {
        if (value >= high || format.step > high - value)
            return std::nullopt;
        return value + format.step;
    }
    if (value <= low || format.step > value - low)
        return std::nullopt;
    return value - format.step;
}
