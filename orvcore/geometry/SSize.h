/*
 * Declares SSize, a reflected pair of int32 fields with field-wise integer arithmetic, conversion
 * to and from SVec2, and text conversion. Multiplication and division act on matching fields. To
 * scale by a scalar, pass it through the single-value constructor: SSize(2) fills both fields, so
 * multiplying by it doubles each one.
 */
#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include "orvcore/math/SVec2.h"

#include <cstdint>

namespace Orv {

// Integer size.
class SSize : public SDynamicValueObject {
    ORV_REFLECT_BODY(SSize);

public:
    int32_t width = 0;
    int32_t height = 0;

    SSize() = default;
    SSize(int32_t v) : width(v), height(v) {}
    SSize(int32_t width_, int32_t height_) : width(width_), height(height_) {}
    // The static_cast drops the fraction toward zero, so (2.9, -2.9) becomes (2, -2).
    SSize(const SVec2& v) : width(static_cast<int32_t>(v.x)), height(static_cast<int32_t>(v.y)) {} // truncates

    SSize operator+(const SSize& o) const { return SSize(width + o.width, height + o.height); }
    SSize operator-(const SSize& o) const { return SSize(width - o.width, height - o.height); }
    SSize operator*(const SSize& o) const { return SSize(width * o.width, height * o.height); }
    // Truncates toward zero; a zero divisor field gives 0 in that field.
    SSize operator/(const SSize& o) const;
    SSize operator-() const { return SSize(-width, -height); }
    SSize& operator+=(const SSize& o) { return *this = *this + o; }
    SSize& operator-=(const SSize& o) { return *this = *this - o; }
    SSize& operator*=(const SSize& o) { return *this = *this * o; }
    SSize& operator/=(const SSize& o) { return *this = *this / o; }
    bool operator==(const SSize& o) const { return width == o.width && height == o.height; }
    bool operator!=(const SSize& o) const { return !(*this == o); }

    // Both differences (as floats) at most `tolerance`.
    bool equals(const SSize& o, float tolerance) const;
    // Values up to 2^24 in magnitude convert exactly; larger ones round to the nearest float.
    SVec2 toVec2() const { return SVec2(static_cast<float>(width), static_cast<float>(height)); }

    // Text form: the fields separated by "," without blanks.
    U8String toString() const override;
    bool fromString(const U8String& text) override;
};

} // namespace Orv
