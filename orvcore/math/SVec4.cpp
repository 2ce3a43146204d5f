/*
 * Defines the out-of-line SVec4 operations: compound arithmetic on all four fields in place, the
 * row-vector product with a full 4x4 matrix, tolerant comparison, and the text form through
 * ValueText.
 */
#include "orvcore/math/SVec4.h"

#include "orvcore/math/ValueText.h"

#include "orvcore/math/SMatrix4x4.h"

#include <cmath>

namespace Orv {

SVec4& SVec4::operator+=(const SVec4& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    w += o.w;
    return *this;
}
SVec4& SVec4::operator-=(const SVec4& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    w -= o.w;
    return *this;
}
SVec4& SVec4::operator*=(const SVec4& o) {
    x *= o.x;
    y *= o.y;
    z *= o.z;
    w *= o.w;
    return *this;
}
SVec4& SVec4::operator/=(const SVec4& o) {
    x /= o.x;
    y /= o.y;
    z /= o.z;
    w /= o.w;
    return *this;
}
SVec4& SVec4::operator+=(float v) {
    x += v;
    y += v;
    z += v;
    w += v;
    return *this;
}
SVec4& SVec4::operator-=(float v) {
    x -= v;
    y -= v;
    z -= v;
    w -= v;
    return *this;
}
SVec4& SVec4::operator*=(float v) {
    x *= v;
    y *= v;
    z *= v;
    w *= v;
    return *this;
}
SVec4& SVec4::operator/=(float v) {
    x /= v;
    y /= v;
    z /= v;
    w /= v;
    return *this;
}

SVec4 SVec4::operator*(const SMatrix4x4& m) const {
    SVec4 r;
    // Pointers to the result's fields let one loop over the matrix columns fill x, y, z and w in
    // turn.
    float* out[4] = {&r.x, &r.y, &r.z, &r.w};
    for (int j = 0; j < 4; ++j)
        *out[j] = x * m[0][j] + y * m[1][j] + z * m[2][j] + w * m[3][j];
    return r;
}

// An inclusive per-component test. A NaN difference fails it, so a vector holding NaN never
// matches anything, whatever the tolerance.
bool SVec4::equals(const SVec4& o, float tolerance) const {
    return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance && std::fabs(z - o.z) <= tolerance &&
           std::fabs(w - o.w) <= tolerance;
}

ORV_REFLECT_VALUE_CLASS(SVec4, SDynamicValueObject);
ORV_REFLECT_FIELDS(SVec4) {
    ORV_FIELD(x);
    ORV_FIELD(y);
    ORV_FIELD(z);
    ORV_FIELD(w);
}

U8String SVec4::toString() const {
    return ValueText::JoinFloats({x, y, z, w}, FloatSerializeDecimals);
}

// Unlike the single-value constructor, one item here sets w as well: "5" gives (5,5,5,5), while
// "1,2" gives (1,2,0,0). A syntax error zeroes all four fields and gives false; an empty list
// leaves them as they were.
bool SVec4::fromString(const U8String& text) {
    ValueText::Items items;
    if (!ValueText::Read(text, items)) {
        *this = SVec4();
        return false;
    }
    const int n = items.size();
    if (n == 1) {
        x = y = z = w = ValueText::Float(items, 0);
    } else if (n >= 2) {
        x = ValueText::Float(items, 0);
        y = ValueText::Float(items, 1);
        z = n >= 3 ? ValueText::Float(items, 2) : 0.0f;
        w = n >= 4 ? ValueText::Float(items, 3) : 0.0f;
    }
    return true;
}

} // namespace Orv
