/*
 * Implements the spin boxes' pure number rules. Integers are clamped and stepped in 64-bit
 * arithmetic and read by a hand-written loop that saturates at the 64-bit ends. Doubles are read
 * through strtod_l in a "C" locale, so '.' is the separator whatever the process locale, and
 * written with std::to_chars in fixed notation. The only state is that locale, created on first
 * use.
 */
#include "orvgui/controls/SSpinBoxNumber.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace Orv {

namespace {

// The white space C's number conversions skip in the "C" locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char16_t unit) {
    return unit >= u'0' && unit <= u'9';
}

// A "C" locale for strtod_l, made once and kept for the life of the process.
locale_t ClassicLocale() {
    // If newlocale fails this holds null, and both double readers then fall back to std::strtod,
    // which follows the process locale.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

} // namespace

int32_t SSpinBoxNumber::Clamp(int64_t value, int32_t minimum, int32_t maximum) {
    if (value < minimum) {
        return minimum;
    }
    // A value equal to the maximum takes this branch and returns the same number. Clamp(150, 0,
    // 100) gives 100, and Clamp(-5, 0, 100) gives 0.
    if (value >= maximum) {
        return maximum;
    }
    return static_cast<int32_t>(value);
}

double SSpinBoxNumber::Clamp(double value, double minimum, double maximum) {
    // NaN compares false against both limits, so without this test it would pass through
    // unclamped.
    if (std::isnan(value)) {
        return maximum;
    }
    if (value < minimum) {
        return minimum;
    }
    if (value >= maximum) {
        return maximum;
    }
    return value;
}

int32_t SSpinBoxNumber::Step(int32_t value, int32_t step, int direction, int32_t minimum, int32_t maximum) {
    // Any negative direction steps down, and zero or positive steps up. Widening first keeps a
    // negated step of INT32_MIN in range, and 2147483600 + 100 sums to 2147483700 before the clamp
    // brings it to the maximum.
    const int64_t delta = direction < 0 ? -static_cast<int64_t>(step) : static_cast<int64_t>(step);
    return Clamp(static_cast<int64_t>(value) + delta, minimum, maximum);
}

double SSpinBoxNumber::Step(double value, float step, int direction, double minimum, double maximum) {
    // The float step widens exactly, so a step of 0.1f adds its float value, slightly above 0.1.
    const double delta = static_cast<double>(step);
    return Clamp(direction < 0 ? value - delta : value + delta, minimum, maximum);
}

std::optional<int64_t> SSpinBoxNumber::ReadInt(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    const char* at = text;
    // Leading white space is skipped as strtol would skip it.
    while (IsSpace(*at)) {
        ++at;
    }
    bool negative = false;
    if (*at == '+' || *at == '-') {
        negative = *at == '-';
        ++at;
    }
    // A sign with no digit after it, or text like "x1", reads as nothing.
    if (!IsDigit(static_cast<unsigned char>(*at))) {
        return std::nullopt;
    }
    // Accumulated towards the sign's end, so that the most negative value is reachable as well.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    bool saturated = false;
    // Once saturated, the loop still consumes the remaining digits but ignores them.
    for (; IsDigit(static_cast<unsigned char>(*at)); ++at) {
        if (saturated) {
            continue;
        }
        const int digit = *at - '0';
        if (negative) {
            // Division truncates towards zero, so this test is exact. For "-9223372036854775808"
            // the last digit meets value -922337203685477580, equal to (kMin + 8) / 10, so kMin is
            // reached. For "9223372036854775808", 922337203685477580 exceeds (kMax - 8) / 10 =
            // 922337203685477579, so the value saturates at kMax.
            if (value < (kMin + digit) / 10) {
                value = kMin;
                saturated = true;
            } else {
                value = value * 10 - digit;
            }
        } else if (value > (kMax - digit) / 10) {
            value = kMax;
            saturated = true;
        } else {
            value = value * 10 + digit;
        }
    }
    // Anything after the digits is ignored: "12px" reads as 12.
    return value;
}

std::optional<double> SSpinBoxNumber::ReadDouble(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    char* end = nullptr;
    const locale_t classic = ClassicLocale();
    // strtod_l reports a range error by a defined result (±HUGE_VAL, or a value rounded towards 0), which
    // the clamp then settles; errno is not needed.
    const double value =
        classic != static_cast<locale_t>(nullptr) ? strtod_l(text, &end, classic) : std::strtod(text, &end);
    // strtod leaves end at the start when it converts nothing.
    if (end == text) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> SSpinBoxNumber::ReadDoubleEntry(const char* text, const U8String& suffix) {
    if (text == nullptr) {
        return std::nullopt;
    }
    // The entry is copied, so trimming never changes the caller's text.
    std::string entry(text);
    // The suffix as written, or with its blanks trimmed; the user may also have deleted its end.
    std::string tail(suffix.data() != nullptr ? suffix.data() : "");
    const auto trim = [](std::string& value) {
        while (!value.empty() && IsSpace(value.back())) {
            value.pop_back();
        }
        size_t first = 0;
        while (first < value.size() && IsSpace(value[first])) {
            ++first;
        }
        value.erase(0, first);
    };
    // Both are trimmed, so the entry " 5 px " with suffix " px" becomes "5 px" against tail "px".
    trim(tail);
    trim(entry);
    char* end = nullptr;
    const locale_t classic = ClassicLocale();
    const char* const start = entry.c_str();
    const double value =
        classic != static_cast<locale_t>(nullptr) ? strtod_l(start, &end, classic) : std::strtod(start, &end);
    if (end == start) {
        return std::nullopt;
    }
    std::string rest(end);
    trim(rest);
    // What follows the number must be empty or a prefix of the trimmed suffix. With suffix "px",
    // "5 p" is taken and "5 x" is refused. With no suffix, any leftover such as the "e" of "1e" is
    // refused.
    if (!rest.empty() && (tail.empty() || tail.compare(0, rest.size(), rest) != 0)) {
        return std::nullopt;
    }
    return value;
}

U8String SSpinBoxNumber::WriteInt(int32_t value, bool plusSign, const U8String& suffix) {
    U8String text;
    if (plusSign && value > 0) {
        text += '+';
    }
    text += U8String::FromInt32(value);
    text += suffix;
    return text;
}

U8String SSpinBoxNumber::WriteDouble(double value, int16_t decimals, bool plusSign, const U8String& suffix) {
    // A negative decimal count is written as 0 decimals.
    const int precision = decimals < 0 ? 0 : decimals;
    // Sign, up to 309 integer digits of the largest double, the point and the decimals.
    std::string digits(static_cast<size_t>(precision) + 320, '\0');
    const std::to_chars_result written =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, precision);
    // written.ptr marks the end of the digits, and the buffer is cut there.
    digits.resize(static_cast<size_t>(written.ptr - digits.data()));
    U8String text;
    // Zero, negative zero and NaN get no '+', since none compares above 0.
    if (plusSign && value > 0.0) {
        text += '+';
    }
    text += U8String(digits.c_str());
    text += suffix;
    return text;
}

bool SSpinBoxNumber::AcceptsIntChar(char16_t unit, int32_t minimum) {
    if (IsDigit(unit) || unit == u'+') {
        return true;
    }
    return unit == u'-' && minimum < 0;
}

bool SSpinBoxNumber::AcceptsDoubleChar(char16_t unit, double) {
    return IsDigit(unit) || unit == u'+' || unit == u'.' || unit == u'e' || unit == u'E' || unit == u'-';
}

} // namespace Orv
