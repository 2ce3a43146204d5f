#pragma once

#include "orvcore/math/SVec2.h"

namespace Orv {

// Float size.
class SSizeF {
public:
    float width = 0.0f;
    float height = 0.0f;

    SSizeF() = default;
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

    bool equals(const SSizeF& o, float tolerance) const;
    SVec2 toVec2() const { return SVec2(width, height); }
};

} // namespace Orv
