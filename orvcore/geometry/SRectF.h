/*
 * Declares SRectF, a reflected value of four float edges. It serves both as a rectangle given by
 * its edge coordinates and as per-side insets. The operators work edge by edge, so adding two
 * inset sets sums each side. Each compound form assigns the binary result back.
 */
#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include "orvcore/geometry/SSizeF.h"

namespace Orv {

// Float edge set: a rectangle or per-side insets (margins, padding).
class SRectF : public SDynamicValueObject {
    ORV_REFLECT_BODY(SRectF);

public:
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    SRectF() = default;
    SRectF(float v) : left(v), top(v), right(v), bottom(v) {}
    SRectF(float left_, float top_, float right_, float bottom_)
        : left(left_), top(top_), right(right_), bottom(bottom_) {}

    SRectF operator+(const SRectF& o) const;
    SRectF operator-(const SRectF& o) const;
    SRectF operator*(const SRectF& o) const;
    SRectF operator/(const SRectF& o) const;
    SRectF operator-() const { return SRectF(-left, -top, -right, -bottom); }
    SRectF& operator+=(const SRectF& o) { return *this = *this + o; }
    SRectF& operator-=(const SRectF& o) { return *this = *this - o; }
    SRectF& operator*=(const SRectF& o) { return *this = *this * o; }
    SRectF& operator/=(const SRectF& o) { return *this = *this / o; }
    bool operator==(const SRectF& o) const;
    bool operator!=(const SRectF& o) const { return !(*this == o); }

    // Width is right minus left and height is bottom minus top. For example, {10, 20, 50, 80}
    // gives 40 x 60, and swapped edges give negative sizes.
    SSizeF getSize() const { return SSizeF(right - left, bottom - top); }

    // Text form: the fields separated by "," without blanks.
    U8String toString() const override;
    bool fromString(const U8String& text) override;
};

} // namespace Orv
