#pragma once

// Helpers shared by the parts of SSvgParser (one source file per concern). Internal to the SVG parser.

#include "orvapp/svg/SSvgParser.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Orv::SvgParsing {

inline constexpr float Pi = 3.1415927f;
inline constexpr float Kappa = 0.5522848f; // control distance of a quarter circle of radius 1
inline constexpr int ClassNestingLimit = 32;

inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where a number item starts in path data, points and transform arguments.
inline bool IsNumberStart(char c) {
    return IsDigit(c) || c == '+' || c == '-' || c == '.';
}

// What counts as a number item once split off (a lone e or E reads as 0).
inline bool IsNumberItem(char c) {
    return IsNumberStart(c) || c == 'e' || c == 'E';
}

inline const char* SkipSpace(const char* s) {
    while (IsSpace(*s)) {
        ++s;
    }
    return s;
}

inline bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Copies at most `capacity` - 1 bytes of `text` (up to its NUL or `length`) and terminates the copy.
inline void CopyBounded(char* out, size_t capacity, const char* text,
                        size_t length = std::numeric_limits<size_t>::max()) {
    size_t n = 0;
    while (n + 1 < capacity && n < length && text[n] != '\0') {
        out[n] = text[n];
        ++n;
    }
    out[n] = '\0';
}

// Non-finite values never leave the parser: NaN becomes 0 and infinities the largest float.
inline float Finite(float value) {
    if (std::isnan(value)) {
        return 0.0f;
    }
    return std::clamp(value, -FLT_MAX, FLT_MAX);
}

inline float Clamp01(float value) {
    return std::clamp(Finite(value), 0.0f, 1.0f);
}

inline void SetIdentity(float m[6]) {
    m[0] = 1.0f;
    m[1] = 0.0f;
    m[2] = 0.0f;
    m[3] = 1.0f;
    m[4] = 0.0f;
    m[5] = 0.0f;
}

inline void TransformPoint(const float m[6], float x, float y, float& outX, float& outY) {
    outX = x * m[0] + y * m[2] + m[4];
    outY = x * m[1] + y * m[3] + m[5];
}

inline void ExpandBounds(float bounds[4], const float other[4]) {
    bounds[0] = std::min(bounds[0], other[0]);
    bounds[1] = std::min(bounds[1], other[1]);
    bounds[2] = std::max(bounds[2], other[2]);
    bounds[3] = std::max(bounds[3], other[3]);
}

inline uint32_t PackRgb(int r, int g, int b) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

inline int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A colour component: optional leading white space and sign, digits, an optional fraction (drawing programs
// write percentages such as 18.039216%), saturated to ±1e9. False without digits.
inline bool ReadComponent(const char*& s, double& value) {
    const char* p = SkipSpace(s);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (!IsDigit(*p)) {
        return false;
    }
    double v = 0.0;
    while (IsDigit(*p)) {
        v = std::min(v * 10.0 + (*p - '0'), 1e9);
        ++p;
    }
    if (*p == '.' && IsDigit(p[1])) {
        ++p;
        double scale = 0.1;
        while (IsDigit(*p)) {
            v += (*p - '0') * scale;
            scale *= 0.1;
            ++p;
        }
    }
    value = negative ? -v : v;
    s = p;
    return true;
}

// The unit a length names at `s` (right after its number); user units when none is named.
inline ESvgUnits ReadUnits(const char* s) {
    struct Unit {
        const char* text;
        ESvgUnits units;
    };
    static constexpr Unit Units[] = {{"px", ESvgUnits::Px},     {"pt", ESvgUnits::Pt}, {"pc", ESvgUnits::Pc},
                                     {"mm", ESvgUnits::Mm},     {"cm", ESvgUnits::Cm}, {"in", ESvgUnits::In},
                                     {"%", ESvgUnits::Percent}, {"em", ESvgUnits::Em}, {"ex", ESvgUnits::Ex}};
    for (const Unit& unit : Units) {
        if (StartsWith(s, unit.text)) {
            return unit.units;
        }
    }
    return ESvgUnits::User;
}

} // namespace Orv::SvgParsing
