/*
 * Component-wise arithmetic, length, normalization and rotation for 2D float vectors, with a
 * two-float text form through ValueText.
 */
#include "orvcore/math/SVec2.h"

#include "orvcore/math/ValueText.h"

#include <cmath>

namespace Orv {

SVec2& SVec2::operator+=(const SVec2& o) {
    x += o.x;
    y += o.y;
    return *this;
}
SVec2& SVec2::operator-=(const SVec2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
}
SVec2& SVec2::operator*=(const SVec2& o) {
    x *= o.x;
    y *= o.y;
    return *this;
}
SVec2& SVec2::operator/=(const SVec2& o) {
    x /= o.x;
    y /= o.y;
    return *this;
}

bool SVec2::equals(const SVec2& o, float tolerance) const {
    // Inclusive per-axis test: a difference equal to the tolerance still counts as equal.
    return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
}

float SVec2::length() const {
    return static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y)));
}

SVec2 SVec2::normalize(float threshold) const {
    const float q = x * x + y * y;
    // Compares the squared length, so a threshold of 1e-8 means a length of 1e-4; shorter vectors
    // and a NaN length come back unchanged. Example: (3,4) has q = 25 and becomes (0.6, 0.8).
    if (!(threshold < q))
        return *this;
    const float inv = 1.0f / static_cast<float>(std::sqrt(static_cast<double>(q)));
    return SVec2(x * inv, y * inv);
}

SVec2 SVec2::rotate(const float& degrees) const {
    const float radians = degrees * 0.017453292f;
    const float s = static_cast<float>(std::sin(static_cast<double>(radians)));
    const float c = static_cast<float>(std::cos(static_cast<double>(radians)));
    // Counterclockwise with x right and y up: 90 degrees turns (1,0) into about (0,1).
    return SVec2(x * c - y * s, x * s + y * c);
}

ORV_REFLECT_VALUE_CLASS(SVec2, SDynamicValueObject);
ORV_REFLECT_FIELDS(SVec2) {
    ORV_FIELD(x);
    ORV_FIELD(y);
}

U8String SVec2::toString() const {
    return ValueText::JoinFloats({x, y}, 0);
}

bool SVec2::fromString(const U8String& text) {
    return ValueText::ReadFloatPair(text, x, y);
}

} // namespace Orv
