#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

namespace Orv {

// Two-component float vector: positions, sizes and directions in the 2D code.
class SVec2 : public SDynamicValueObject {
    ORV_REFLECT_BODY(SVec2);

public:
    float x = 0.0f;
    float y = 0.0f;

    SVec2() = default;
    SVec2(int v) : x(static_cast<float>(v)), y(static_cast<float>(v)) {}
    SVec2(float v) : x(v), y(v) {}
    SVec2(float x_, float y_) : x(x_), y(y_) {}

    SVec2 operator+(const SVec2& o) const { return SVec2(x + o.x, y + o.y); }
    SVec2 operator-(const SVec2& o) const { return SVec2(x - o.x, y - o.y); }
    SVec2 operator*(const SVec2& o) const { return SVec2(x * o.x, y * o.y); } // per component
    SVec2 operator/(const SVec2& o) const { return SVec2(x / o.x, y / o.y); } // per component, IEEE
    SVec2 operator-() const { return SVec2(-x, -y); }
    SVec2& operator+=(const SVec2& o);
    SVec2& operator-=(const SVec2& o);
    SVec2& operator*=(const SVec2& o);
    SVec2& operator/=(const SVec2& o);
    bool operator==(const SVec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const SVec2& o) const { return !(*this == o); }

    // |a - b| <= tolerance for every component (inclusive; NaN gives false).
    bool equals(const SVec2& o, float tolerance) const;
    float length() const;
    // Unit vector; a vector whose squared length is not above `threshold` comes back unchanged.
    SVec2 normalize(float threshold = 1e-8f) const;
    // Counter-clockwise by `degrees`.
    SVec2 rotate(const float& degrees) const;

    // Text form: the fields separated by "," without blanks.
    U8String toString() const override;
    bool fromString(const U8String& text) override;
};

} // namespace Orv
