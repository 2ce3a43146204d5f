/*
 * Integer 2D point that reflection handles as a value object. It has field-wise arithmetic and
 * comparison, conversions to and from SVec2, and a comma-separated text form. Multiplication and
 * division pair x with x and y with y, so scaling by a single number relies on the one-value
 * constructor to fill both fields.
 */
#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include "orvcore/math/SVec2.h"

#include <cstdint>

namespace Orv {

// Integer point.
class SPoint2 : public SDynamicValueObject {
    ORV_REFLECT_BODY(SPoint2);

public:
    int32_t x = 0;
    int32_t y = 0;

    SPoint2() = default;
    // Not explicit, so an int converts implicitly: SPoint2(3, 4) * 2 gives (6, 8).
    SPoint2(int32_t v) : x(v), y(v) {}
    SPoint2(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    // Cast truncation: (-1.7, 2.9) becomes (-1, 2). Not explicit either, so an SVec2 argument
    // converts silently.
    SPoint2(const SVec2& v) : x(static_cast<int32_t>(v.x)), y(static_cast<int32_t>(v.y)) {} // truncates

    SPoint2 operator+(const SPoint2& o) const { return SPoint2(x + o.x, y + o.y); }
    SPoint2 operator-(const SPoint2& o) const { return SPoint2(x - o.x, y - o.y); }
    SPoint2 operator*(const SPoint2& o) const { return SPoint2(x * o.x, y * o.y); }
    // Truncates toward zero; a zero divisor field gives 0 in that field.
    SPoint2 operator/(const SPoint2& o) const;
    SPoint2 operator-() const { return SPoint2(-x, -y); }
    SPoint2& operator+=(const SPoint2& o) { return *this = *this + o; }
    SPoint2& operator-=(const SPoint2& o) { return *this = *this - o; }
    SPoint2& operator*=(const SPoint2& o) { return *this = *this * o; }
    SPoint2& operator/=(const SPoint2& o) { return *this = *this / o; }
    bool operator==(const SPoint2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const SPoint2& o) const { return !(*this == o); }

    SVec2 toVec2() const { return SVec2(static_cast<float>(x), static_cast<float>(y)); }

    // Text form: the fields separated by "," without blanks.
    U8String toString() const override;
    // Returns false, with the point reset to (0, 0), when the text cannot be read.
    bool fromString(const U8String& text) override;
};

} // namespace Orv
