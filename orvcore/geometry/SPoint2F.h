/*
 * Float 2D point that reflection handles as a value object. It mirrors SPoint2 field for field,
 * with the same comma-separated text form. Division, however, has no zero check, and equality
 * compares the floats exactly.
 */
#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include "orvcore/math/SVec2.h"

namespace Orv {

// Float point.
class SPoint2F : public SDynamicValueObject {
    ORV_REFLECT_BODY(SPoint2F);

public:
    float x = 0.0f;
    float y = 0.0f;

    SPoint2F() = default;
    // Not explicit, so p * 2.0f converts 2.0f to (2, 2) and scales both fields.
    SPoint2F(float v) : x(v), y(v) {}
    SPoint2F(float x_, float y_) : x(x_), y(y_) {}
    // Copies both fields unchanged, so toVec2 gives back the same SVec2.
    SPoint2F(const SVec2& v) : x(v.x), y(v.y) {}

    SPoint2F operator+(const SPoint2F& o) const { return SPoint2F(x + o.x, y + o.y); }
    SPoint2F operator-(const SPoint2F& o) const { return SPoint2F(x - o.x, y - o.y); }
    SPoint2F operator*(const SPoint2F& o) const { return SPoint2F(x * o.x, y * o.y); }
    // A zero divisor field follows float division: under IEEE 754, (1, 0) / (0, 0) gives (inf,
    // NaN).
    SPoint2F operator/(const SPoint2F& o) const { return SPoint2F(x / o.x, y / o.y); }
    SPoint2F operator-() const { return SPoint2F(-x, -y); }
    SPoint2F& operator+=(const SPoint2F& o) { return *this = *this + o; }
    SPoint2F& operator-=(const SPoint2F& o) { return *this = *this - o; }
    SPoint2F& operator*=(const SPoint2F& o) { return *this = *this * o; }
    SPoint2F& operator/=(const SPoint2F& o) { return *this = *this / o; }
    // Exact comparison: 0.1f + 0.2f need not equal 0.3f, and a NaN field makes a point unequal
    // even to itself.
    bool operator==(const SPoint2F& o) const { return x == o.x && y == o.y; }
    bool operator!=(const SPoint2F& o) const { return !(*this == o); }

    SVec2 toVec2() const { return SVec2(x, y); }

    // Text form: the fields separated by "," without blanks.
    U8String toString() const override;
    bool fromString(const U8String& text) override;
};

} // namespace Orv
