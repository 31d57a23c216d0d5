// How a NUMERIC question's value is shown and typed: its base, its range and step, and the edit options that its
// prompt carries. A value travels as the u64 of the question's bytes; a signed question's value is sign-extended
// from its width wherever it is compared. A typed number is judged whole, before it is cut to the question's width,
// so that 300 typed into a byte is too big rather than 44.
#pragma once

#include <optional>

#include "core/support/Strings.h"
#include "uefi/Types.h"

enum class NumericBase : u8 { Hex, Unsigned, Signed };

struct NumericFormat {
    NumericBase base = NumericBase::Unsigned;
    u8 width = 1;  // Bytes: 1, 2, 4 or 8.
    u64 minimum = 0;
    u64 maximum = 0;
    u64 step = 0;
    u64 defaultValue = 0;
    u8 decimals = 0;                   // A fixed-point value shows this many digits after its point.
    bool autoOption = false;           // The default value shows, and is typed, as "Auto".
    std::optional<u64> warnThreshold;  // Values at or above it are shown as a warning.
};

// The value of the question's bytes: the low `width` bytes, and for a signed question sign-extended to 64 bits.
i64 SignedValue(const NumericFormat& format, u64 value);
u64 WidthMask(u8 width);

bool IsInRange(const NumericFormat& format, u64 value);
// The nearest end of the range for a value outside it.
u64 ClampToRange(const NumericFormat& format, u64 value);
bool ReachesWarning(const NumericFormat& format, u64 value);

// As the field shows it: hexadecimal in lower case, unsigned and signed decimal, a fixed point with its decimals.
String FormatNumericValue(const NumericFormat& format, u64 value);

// Whether an "Auto" field's text stands for the default: it begins with 'a' or 'A', or holds a letter that is no
// digit of the base.
bool MeansAuto(const NumericFormat& format, StringView text);

// A typed number, read whole: the digits of the base (a '-' first for signed decimal), with the fixed point's
// decimals; a number too large for 64 bits saturates.
struct TypedNumber {
    bool negative = false;
    u64 magnitude = 0;
};
TypedNumber ParseTypedNumber(const NumericFormat& format, StringView text);

// What Enter makes of the text: the value to store, and whether it had to be moved into the range.
struct EnteredValue {
    u64 value = 0;
    bool adjusted = false;
};
EnteredValue EnterNumericText(const NumericFormat& format, StringView text);

// '+' or '-' on the value: one step, when that stays within the range; nothing at either end.
std::optional<u64> StepNumericValue(const NumericFormat& format, u64 value, bool up);
