#pragma once

#include "orvcore/string/U8String.h"

#include <cstdint>
#include <optional>

namespace Orv {

// The number rules the spin boxes share: clamping, stepping, reading typed text, writing the value and
// which typed characters are taken. Pure functions, so that they are tested without widgets. Numbers are
// read and written with '.' whatever the process locale says, since that is the one separator a spin box
// lets the user type.
class SSpinBoxNumber {
public:
    // Below the minimum gives the minimum; otherwise not below the maximum gives the maximum. The minimum
    // test comes first, so with minimum > maximum everything else lands on the maximum.
    static int32_t Clamp(int64_t value, int32_t minimum, int32_t maximum);
    // As above; NaN gives the maximum.
    static double Clamp(double value, double minimum, double maximum);

    // value + step × direction (direction +1 or -1), summed in 64 bits so that no limit near the ends of
    // the 32-bit range overflows, then clamped.
    static int32_t Step(int32_t value, int32_t step, int direction, int32_t minimum, int32_t maximum);
    // value + step × direction with the float step widened to double, then clamped.
    static double Step(double value, float step, int direction, double minimum, double maximum);

    // The integer at the start of `text`: leading white space, an optional sign, then at least one decimal
    // digit; whatever follows is ignored. Digits beyond the 64-bit range saturate at its ends, so the caller's
    // clamp turns any long number into a limit. Nothing when no number starts the text.
    static std::optional<int64_t> ReadInt(const char* text);
    // The floating-point number at the start of `text` in C's strtod syntax (leading white space, sign,
    // decimal or hexadecimal digits, exponent, "inf", "nan"); out-of-range magnitudes give ±infinity or a
    // value rounded towards 0. Nothing when no number starts the text.
    static std::optional<double> ReadDouble(const char* text);
    // A typed entry of the double box: the number of ReadDouble, then nothing but white space and the box's
    // suffix (whole, or the start of it that the user left). Anything else after the number ("1e", "1.2.3",
    // "5-") makes the entry unreadable, so that no entry is read as another number than the one typed.
    static std::optional<double> ReadDoubleEntry(const char* text, const U8String& suffix);

    // "+" when `plusSign` and the value is above 0, the decimal digits ("-" for negatives), then the suffix.
    static U8String WriteInt(int32_t value, bool plusSign, const U8String& suffix);
    // "+" when `plusSign` and the value is above 0, the value in fixed point with `decimals` digits after the
    // point rounded as printf's "%.Nf" rounds, then the suffix. A negative count writes no decimals.
    static U8String WriteDouble(double value, int16_t decimals, bool plusSign, const U8String& suffix);

    // Digits and '+'; '-' only while the minimum is below 0.
    static bool AcceptsIntChar(char16_t unit, int32_t minimum);
    // Digits, '+', '.', the exponent letters 'e' and 'E', and '-' whatever the minimum (it also signs an
    // exponent, as in 2.5E-2; an entry below the minimum is clamped as any other); no commas.
    static bool AcceptsDoubleChar(char16_t unit, double minimum);
};

} // namespace Orv
