#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include "orvcore/geometry/SSize.h"

namespace Orv {

// Integer edge set: a rectangle from left/top to right/bottom (right and bottom excluded from the size), or
// per-side insets. Nothing keeps right >= left.
class SRect : public SDynamicValueObject {
    ORV_REFLECT_BODY(SRect);

public:
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    SRect() = default;
    SRect(int32_t v) : left(v), top(v), right(v), bottom(v) {}
    SRect(int32_t left_, int32_t top_, int32_t right_, int32_t bottom_)
        : left(left_), top(top_), right(right_), bottom(bottom_) {}

    SRect operator+(const SRect& o) const;
    SRect operator-(const SRect& o) const;
    SRect operator*(const SRect& o) const;
    // Truncates toward zero; a zero divisor field gives 0 in that field.
    SRect operator/(const SRect& o) const;
    SRect operator-() const { return SRect(-left, -top, -right, -bottom); }
    SRect& operator+=(const SRect& o) { return *this = *this + o; }
    SRect& operator-=(const SRect& o) { return *this = *this - o; }
    SRect& operator*=(const SRect& o) { return *this = *this * o; }
    SRect& operator/=(const SRect& o) { return *this = *this / o; }
    bool operator==(const SRect& o) const;
    bool operator!=(const SRect& o) const { return !(*this == o); }

    // (right - left, bottom - top), negative when the edges are swapped.
    SSize getSize() const { return SSize(right - left, bottom - top); }

    // Text form: the fields separated by "," without blanks.
    U8String toString() const override;
    bool fromString(const U8String& text) override;
};

} // namespace Orv
