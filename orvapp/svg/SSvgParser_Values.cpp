/*
 * Reads the numeric, colour and transform values of SVG attributes and supplies the six-element
 * affine helpers that the parser shares. scanNumber finds where a number ends in the text, and
 * readReal turns that slice into a float that saturates instead of overflowing. readTransformList
 * chains these two to gather each function's arguments, then folds every function into one matrix
 * through Multiply. readColor maps hex, rgb() and a short list of names to a packed colour. Invert
 * and CubicBounds work on their own inputs, and CubicBounds takes the eight coordinates of one
 * cubic segment.
 */
#include "orvapp/svg/SSvgParser.h"

#include "orvapp/svg/SSvgParser_Support.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

// Value readers of the SVG parser.

namespace Orv {

using namespace SvgParsing;

// Only moves a pointer and returns the first character past the number, for example "12.5e-3px"
// gives the view "12.5e-3" and a pointer at 'p'. The sign and the digits are both optional, so a
// lone "-" gives a view of length 1, which readReal reads as 0.
const char* SSvgParser::scanNumber(const char* text, std::string_view& number) {
    const char* s = text;
    if (*s == '+' || *s == '-') {
        ++s;
    }
    while (IsDigit(*s)) {
        ++s;
    }
    if (*s == '.') {
        ++s;
        while (IsDigit(*s)) {
            ++s;
        }
    }
    // "2em" and "3ex" are lengths, not exponents.
    if ((*s == 'e' || *s == 'E') && s[1] != 'm' && s[1] != 'x') {
        ++s;
        if (*s == '+' || *s == '-') {
            ++s;
        }
        while (IsDigit(*s)) {
            ++s;
        }
    }
    number = std::string_view(text, static_cast<size_t>(s - text));
    return s;
}

// Reads the integer, fraction and exponent parts of a scanNumber slice into a double, then negates
// and narrows it. For example "-1.25e2" gives 1 + 25/10^2 = 1.25, times 10^2 = 125, negated to
// -125.
float SSvgParser::readReal(std::string_view number) {
    size_t i = 0;
    const size_t n = number.size();
    bool negative = false;
    if (i < n && (number[i] == '+' || number[i] == '-')) {
        negative = number[i] == '-';
        ++i;
    }
    // Each part saturates instead of overflowing: an integer part past the 64-bit range stays at its
    // maximum, fraction digits past the 18th are ignored, the exponent stops at ±100000.
    constexpr int64_t IntegerMax = std::numeric_limits<int64_t>::max();
    int64_t integer = 0;
    bool hasDigits = false;
    while (i < n && IsDigit(number[i])) {
        const int digit = number[i] - '0';
        // If integer exceeds (max - digit) / 10, then integer * 10 + digit would pass the int64
        // range, so the value sticks at the maximum.
        integer = integer > (IntegerMax - digit) / 10 ? IntegerMax : integer * 10 + digit;
        hasDigits = true;
        ++i;
    }
    double value = static_cast<double>(integer);
    if (i < n && number[i] == '.') {
        ++i;
        int64_t fraction = 0;
        int fractionDigits = 0;
        while (i < n && IsDigit(number[i])) {
            // Up to 18 digits of 10^18 still fit in int64. Later digits are consumed but add
            // nothing.
            if (fractionDigits < 18) {
                fraction = fraction * 10 + (number[i] - '0');
                ++fractionDigits;
            }
            hasDigits = true;
            ++i;
        }
        value += static_cast<double>(fraction) / std::pow(10.0, fractionDigits);
    }
    // A slice without a digit before or after the point, such as "." or "-", reads as 0 even if an
    // exponent follows.
    if (!hasDigits) {
        return 0.0f;
    }
    if (i < n && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (number[i] == '+' || number[i] == '-')) {
            negativeExponent = number[i] == '-';
            ++i;
        }
        int exponent = 0;
        while (i < n && IsDigit(number[i])) {
            exponent = std::min(exponent * 10 + (number[i] - '0'), 100000);
            ++i;
        }
        // Zero is left alone because 0 times pow(10, 100000), which is infinite, would give NaN.
        if (value != 0.0) {
            value *= std::pow(10.0, negativeExponent ? -exponent : exponent);
        }
    }
    if (negative) {
        value = -value;
    }
    if (std::isnan(value)) {
        return 0.0f;
    }
    // An out-of-range result clamps to the largest float instead of becoming infinite, for example
    // "1e50" gives FLT_MAX.
    return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// Only spaces are skipped before the value, not tabs. Anything that matches neither hex, rgb() nor
// a listed name comes back grey.
uint32_t SSvgParser::readColor(const char* text) {
    const char* s = text;
    while (*s == ' ') {
        ++s;
    }
    if (*s == '#') {
        ++s;
        // The count covers every character up to whitespace or the end, hex or not, so only a
        // token of exactly 6 or 3 characters is accepted. Any other length comes back black.
        size_t count = 0;
        while (s[count] != '\0' && !IsSpace(s[count])) {
            ++count;
        }
        // The leading hexadecimal digits form the value; a stray character ends it.
        uint32_t value = 0;
        for (size_t i = 0; i < count && HexValue(s[i]) >= 0; ++i) {
            value = (value << 4) | static_cast<uint32_t>(HexValue(s[i]));
        }
        if (count == 6) {
            return PackRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
        }
        if (count == 3) {
            // Each short-form digit is repeated into a full byte: "#f80" gives 15 * 17 = 255, 8 *
            // 17 = 136 and 0.
            const int r = (value >> 8) & 0xF;
            const int g = (value >> 4) & 0xF;
            const int b = value & 0xF;
            return PackRgb(r * 17, g * 17, b * 17);
        }
        return PackRgb(0, 0, 0);
    }
    if (StartsWith(s, "rgb(")) {
        const char* p = s + 4;
        // Components that are never read keep -1, and the clamp below turns that into 0.
        double components[3] = {-1.0, -1.0, -1.0};
        bool percent = false;
        for (int i = 0; i < 3; ++i) {
            if (i > 0) {
                const char* separator = p;
                bool hasPercent = false;
                while (*p == '%' || *p == ',' || *p == ' ' || *p == '\t') {
                    hasPercent = hasPercent || *p == '%';
                    ++p;
                }
                // A component with no separator before it ends the reading, and the rest keep -1.
                if (p == separator) {
                    break;
                }
                // Only the separator after the first component decides percent mode, and the
                // choice then covers all three components.
                if (i == 1) {
                    percent = hasPercent;
                }
            }
            if (!ReadComponent(p, components[i])) {
                break;
            }
        }
        int channels[3];
        for (int i = 0; i < 3; ++i) {
            // Percentages are scaled and then truncated, not rounded: "rgb(100%,50%,0%)" gives
            // 255, 127 and 0.
            const double value = std::trunc(percent ? components[i] * 255.0 / 100.0 : components[i]);
            // Each channel stays in its own byte.
            channels[i] = static_cast<int>(std::clamp(value, 0.0, 255.0));
        }
        return PackRgb(channels[0], channels[1], channels[2]);
    }
    struct NamedColor {
        const char* name;
        uint8_t r, g, b;
    };
    static constexpr NamedColor Names[] = {
        {"red", 255, 0, 0},      {"green", 0, 128, 0},     {"blue", 0, 0, 255}, {"yellow", 255, 255, 0},
        {"cyan", 0, 255, 255},   {"magenta", 255, 0, 255}, {"black", 0, 0, 0},  {"grey", 128, 128, 128},
        {"gray", 128, 128, 128}, {"white", 255, 255, 255},
    };
    for (const NamedColor& named : Names) {
        // The name must match the rest of the string exactly, so a trailing space or a capital
        // letter falls through to grey.
        if (std::strcmp(s, named.name) == 0) {
            return PackRgb(named.r, named.g, named.b);
        }
    }
    return PackRgb(128, 128, 128);
}

// Starts from identity and scans left to right. A character that begins no known name is stepped
// over one at a time, and text without any function leaves the identity matrix.
void SSvgParser::readTransformList(const char* text, float matrix[6]) {
    enum class Function { Matrix, Translate, Scale, Rotate, SkewX, SkewY };
    struct Name {
        const char* text;
        Function function;
    };
    static constexpr Name Names[] = {{"matrix", Function::Matrix}, {"translate", Function::Translate},
                                     {"scale", Function::Scale},   {"rotate", Function::Rotate},
                                     {"skewX", Function::SkewX},   {"skewY", Function::SkewY}};
    SetIdentity(matrix);
    const char* s = text;
    while (*s != '\0') {
        const Name* match = nullptr;
        for (const Name& name : Names) {
            if (StartsWith(s, name.text)) {
                match = &name;
                break;
            }
        }
        if (match == nullptr) {
            ++s;
            continue;
        }
        // The argument list is the first parentheses after the name, wherever they stand.
        const char* open = std::strchr(s, '(');
        const char* close = open != nullptr ? std::strchr(open + 1, ')') : nullptr;
        if (close == nullptr) {
            s += std::strlen(match->text); // no argument list: the name is passed over
            continue;
        }
        // Numbers past the most a function takes are dropped.
        float args[6] = {};
        int count = 0;
        for (const char* p = open + 1; p < close;) {
            if (IsNumberStart(*p)) {
                std::string_view number;
                p = scanNumber(p, number);
                if (count < 6) {
                    args[count++] = readReal(number);
                }
            } else {
                ++p;
            }
        }
        // Scanning resumes at the ')', which matches no name and is then stepped over.
        s = close;
        float t[6];
        SetIdentity(t);
        // A function without numbers is ignored, and matrix() is used only with exactly six. The
        // zero-filled args stand in for missing ones, for example translate(5) moves by (5, 0).
        bool valid = count > 0;
        switch (match->function) {
        case Function::Matrix:
            valid = count == 6;
            std::copy(args, args + 6, t);
            break;
        case Function::Translate:
            t[4] = args[0];
            t[5] = count > 1 ? args[1] : 0.0f;
            break;
        case Function::Scale:
            t[0] = args[0];
            t[3] = count > 1 ? args[1] : args[0];
            break;
        case Function::Rotate: {
            const float angle = args[0] / 180.0f * Pi;
            const float c = std::cos(angle);
            const float sn = std::sin(angle);
            // Maps (x, y) to (c x - sn y, sn x + c y), so rotate(90) takes (1, 0) to about (0, 1).
            const float rotation[6] = {c, sn, -sn, c, 0.0f, 0.0f};
            if (count > 1) {
                const float cx = args[1];
                const float cy = count > 2 ? args[2] : 0.0f;
                // With a centre, the point is moved so the centre lies at the origin, rotated,
                // then moved back. Both Multiply calls depend on Multiply allowing out to alias an
                // input.
                const float to[6] = {1.0f, 0.0f, 0.0f, 1.0f, -cx, -cy};
                const float back[6] = {1.0f, 0.0f, 0.0f, 1.0f, cx, cy};
                Multiply(to, rotation, t);
                Multiply(t, back, t);
            } else {
                std::copy(rotation, rotation + 6, t);
            }
            break;
        }
        case Function::SkewX:
            t[2] = std::tan(args[0] / 180.0f * Pi);
            break;
        case Function::SkewY:
            t[1] = std::tan(args[0] / 180.0f * Pi);
            break;
        }
        // For "translate(10) scale(2)" the point (1, 0) is scaled to (2, 0) and then moved to (12,
        // 0).
        if (valid) {
            // The function written first is applied last.
            Multiply(t, matrix, matrix);
        }
    }
    for (int i = 0; i < 6; ++i) {
        matrix[i] = Finite(matrix[i]);
    }
}

// The result maps a point through first and then second. All six entries are computed before any
// is written, so out may be first or second.
void SSvgParser::Multiply(const float first[6], const float second[6], float out[6]) {
    const float a = first[0] * second[0] + first[1] * second[2];
    const float b = first[0] * second[1] + first[1] * second[3];
    const float c = first[2] * second[0] + first[3] * second[2];
    const float d = first[2] * second[1] + first[3] * second[3];
    const float e = first[4] * second[0] + first[5] * second[2] + second[4];
    const float f = first[4] * second[1] + first[5] * second[3] + second[5];
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
    out[4] = e;
    out[5] = f;
}

// The determinant is taken in double, and the negated comparison also rejects a NaN determinant.
// On failure out is left untouched. On success r is filled before out, so out may alias m. For
// example {2,0,0,2,4,6} inverts to {0.5,0,0,0.5,-2,-3}.
bool SSvgParser::Invert(const float m[6], float out[6]) {
    const double det = static_cast<double>(m[0]) * m[3] - static_cast<double>(m[2]) * m[1];
    if (!(std::fabs(det) >= 1e-6) || !std::isfinite(det)) {
        return false;
    }
    const double inverse = 1.0 / det;
    const double r[6] = {m[3] * inverse,
                         -m[1] * inverse,
                         -m[2] * inverse,
                         m[0] * inverse,
                         (static_cast<double>(m[2]) * m[5] - static_cast<double>(m[3]) * m[4]) * inverse,
                         (static_cast<double>(m[1]) * m[4] - static_cast<double>(m[0]) * m[5]) * inverse};
    for (int i = 0; i < 6; ++i) {
        out[i] =
            Finite(static_cast<float>(std::clamp(r[i], -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX))));
    }
    return true;
}

// p holds the start point, the two control points and the end point as x,y pairs, and bounds gets
// min x, min y, max x, max y. The curve lies inside the hull of its four points, so when both
// control points sit inside the end points' box, that box is already exact.
void SSvgParser::CubicBounds(const float* p, float bounds[4]) {
    bounds[0] = std::min(p[0], p[6]);
    bounds[1] = std::min(p[1], p[7]);
    bounds[2] = std::max(p[0], p[6]);
    bounds[3] = std::max(p[1], p[7]);
    const bool inside = p[2] >= bounds[0] && p[2] <= bounds[2] && p[3] >= bounds[1] && p[3] <= bounds[3] &&
                        p[4] >= bounds[0] && p[4] <= bounds[2] && p[5] >= bounds[1] && p[5] <= bounds[3];
    if (inside) {
        return;
    }
    for (int axis = 0; axis < 2; ++axis) {
        const double p0 = p[axis];
        const double p1 = p[2 + axis];
        const double p2 = p[4 + axis];
        const double p3 = p[6 + axis];
        // a t^2 + b t + c is the derivative of the cubic on this axis, and its roots in (0, 1) are
        // the extremes. For x values 0, 10, 10, 0 this gives a = 0, b = -60 and c = 30, so t = 0.5
        // and the maximum x is 7.5.
        const double a = -3.0 * p0 + 9.0 * p1 - 9.0 * p2 + 3.0 * p3;
        const double b = 6.0 * p0 - 12.0 * p1 + 6.0 * p2;
        const double c = 3.0 * p1 - 3.0 * p0;
        double roots[2];
        int count = 0;
        // When a is near zero the derivative is linear. With b also near zero there is no root,
        // and the end points alone bound this axis.
        if (std::fabs(a) < 1e-12) {
            if (std::fabs(b) > 1e-12) {
                roots[count++] = -c / b;
            }
        } else {
            const double discriminant = b * b - 4.0 * a * c;
            if (discriminant > 1e-12) {
                const double root = std::sqrt(discriminant);
                roots[count++] = (-b + root) / (2.0 * a);
                roots[count++] = (-b - root) / (2.0 * a);
            }
        }
        for (int i = 0; i < count; ++i) {
            const double t = roots[i];
            if (t > 1e-12 && t < 1.0 - 1e-12) {
                const double u = 1.0 - t;
                const double v = u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
                const float value = Finite(
                    static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX))));
                bounds[axis] = std::min(bounds[axis], value);
                bounds[2 + axis] = std::max(bounds[2 + axis], value);
            }
        }
    }
}

} // namespace Orv
