/*
 * Declares a reflected value type with one float per corner, and arithmetic that pairs each corner
 * with the same corner of the other value. Its text conversion does not follow the field order:
 * toString writes the corners clockwise from the top left, and fromString reads one to four values
 * back in that order, with shorthand forms.
 */
#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

namespace Orv {

// One float per corner (border, clip and button radii). Field order: top left, top right, bottom left,
// bottom right.
class SRectCornerF : public SDynamicValueObject {
    ORV_REFLECT_BODY(SRectCornerF);

public:
    float top_left = 0.0f;
    float top_right = 0.0f;
    float bottom_left = 0.0f;
    float bottom_right = 0.0f;

    SRectCornerF() = default;
    SRectCornerF(float v) : top_left(v), top_right(v), bottom_left(v), bottom_right(v) {}
    SRectCornerF(float topLeft, float topRight, float bottomLeft, float bottomRight)
        : top_left(topLeft), top_right(topRight), bottom_left(bottomLeft), bottom_right(bottomRight) {}

    SRectCornerF operator+(const SRectCornerF& o) const;
    SRectCornerF operator-(const SRectCornerF& o) const;
    SRectCornerF operator*(const SRectCornerF& o) const;
    SRectCornerF operator/(const SRectCornerF& o) const;
    // Each compound assignment builds the result with the binary operator and assigns it back, so
    // the two forms cannot drift apart.
    SRectCornerF& operator+=(const SRectCornerF& o) { return *this = *this + o; }
    SRectCornerF& operator-=(const SRectCornerF& o) { return *this = *this - o; }
    SRectCornerF& operator*=(const SRectCornerF& o) { return *this = *this * o; }
    SRectCornerF& operator/=(const SRectCornerF& o) { return *this = *this / o; }
    bool operator==(const SRectCornerF& o) const;
    bool operator!=(const SRectCornerF& o) const { return !(*this == o); }

    // Text form: the fields separated by "," without blanks.
    U8String toString() const override;
    bool fromString(const U8String& text) override;
};

} // namespace Orv
