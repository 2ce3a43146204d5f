/*
 * Declares SSizeF, the float counterpart of SSize: a reflected width and height with field-wise
 * arithmetic, exact and tolerance equality, and conversion to and from SVec2 with no rounding.
 * Division divides each field directly, without the zero guard that SSize applies.
 */
#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include "orvcore/math/SVec2.h"

namespace Orv {

// Float size.
class SSizeF : public SDynamicValueObject {
    ORV_REFLECT_BODY(SSizeF);

public:
    float width = 0.0f;
    float height = 0.0f;

    SSizeF() = default;
    // A single value fills both fields, so SSizeF(2) * s doubles each field of s.
    SSizeF(float v) : width(v), height(v) {}
    SSizeF(float width_, float height_) : width(width_), height(height_) {}
    SSizeF(const SVec2& v) : width(v.x), height(v.y) {}

    SSizeF operator+(const SSizeF& o) const { return SSizeF(width + o.width, height + o.height); }
    SSizeF operator-(const SSizeF& o) const { return SSizeF(width - o.width, height - o.height); }
    SSizeF operator*(const SSizeF& o) const { return SSizeF(width * o.width, height * o.height); }
    SSizeF operator/(const SSizeF& o) const { return SSizeF(width / o.width, height / o.height); }
    SSizeF operator-() const { return SSizeF(-width, -height); }
    SSizeF& operator+=(const SSizeF& o) { return *this = *this + o; }
    SSizeF& operator-=(const SSizeF& o) { return *this = *this - o; }
    SSizeF& operator*=(const SSizeF& o) { return *this = *this * o; }
    SSizeF& operator/=(const SSizeF& o) { return *this = *this / o; }
    bool operator==(const SSizeF& o) const { return width == o.width && height == o.height; }
    bool operator!=(const SSizeF& o) const { return !(*this == o); }

    // Each field is checked separately and inclusively. Widths 10 and 10.4 match at tolerance 0.5,
    // where == would not.
    bool equals(const SSizeF& o, float tolerance) const;
    SVec2 toVec2() const { return SVec2(width, height); }

    // Text form: the fields separated by "," without blanks.
    U8String toString() const override;
    bool fromString(const U8String& text) override;
};

} // namespace Orv
