/*
 * Defines the out-of-line SVec3 operations: compound arithmetic applied in place, a row-vector
 * product with a matrix, tolerant comparison, length, normalisation, rotation about each axis,
 * rounding, and the text form built on ValueText. Every operation here returns a new vector except
 * the compound operators, which change this one and return it for chaining.
 */
#include "orvcore/math/SVec3.h"

#include "orvcore/math/ValueText.h"

#include "orvcore/math/SMatrix4x4.h"

#include <cmath>

namespace Orv {

namespace {

// Converts degrees to radians in float, then takes the sine and cosine in double and narrows both
// back, so the three rotations share one conversion.
void SinCosDegrees(float degrees, float& s, float& c) {
    const float radians = degrees * 0.017453292f;
    s = static_cast<float>(std::sin(static_cast<double>(radians)));
    c = static_cast<float>(std::cos(static_cast<double>(radians)));
}

} // namespace

SVec3& SVec3::operator+=(const SVec3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
}
SVec3& SVec3::operator-=(const SVec3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
}
SVec3& SVec3::operator*=(const SVec3& o) {
    x *= o.x;
    y *= o.y;
    z *= o.z;
    return *this;
}
SVec3& SVec3::operator/=(const SVec3& o) {
    x /= o.x;
    y /= o.y;
    z /= o.z;
    return *this;
}
SVec3& SVec3::operator+=(float v) {
    x += v;
    y += v;
    z += v;
    return *this;
}
SVec3& SVec3::operator-=(float v) {
    x -= v;
    y -= v;
    z -= v;
    return *this;
}
SVec3& SVec3::operator*=(float v) {
    x *= v;
    y *= v;
    z *= v;
    return *this;
}
SVec3& SVec3::operator/=(float v) {
    x /= v;
    y /= v;
    z /= v;
    return *this;
}

// Only the upper-left 3x3 block of m is read: m[3][j] and m[i][3] never take part, so whatever row
// 3 holds has no effect on the result.
SVec3 SVec3::operator*(const SMatrix4x4& m) const {
    return SVec3(x * m[0][0] + y * m[1][0] + z * m[2][0], x * m[0][1] + y * m[1][1] + z * m[2][1],
                 x * m[0][2] + y * m[1][2] + z * m[2][2]);
}

bool SVec3::equals(const SVec3& o, float tolerance) const {
    return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance && std::fabs(z - o.z) <= tolerance;
}

float SVec3::length() const {
    return static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y + z * z)));
}

// The negated test also returns a NaN vector unchanged. Example: (3,4,0) gives q 25, inv 0.2 and
// (0.6,0.8,0); (1e-5,0,0) gives q 1e-10, which is not above 1e-8, so it comes back as it was.
SVec3 SVec3::normalize(float threshold) const {
    const float q = x * x + y * y + z * z;
    if (!(threshold < q))
        return *this;
    const float inv = 1.0f / static_cast<float>(std::sqrt(static_cast<double>(q)));
    return SVec3(x * inv, y * inv, z * inv);
}

SVec3 SVec3::rotateX(const float& degrees) const {
    float s, c;
    SinCosDegrees(degrees, s, c);
    return SVec3(x, y * c - z * s, y * s + z * c);
}

SVec3 SVec3::rotateY(const float& degrees) const {
    float s, c;
    SinCosDegrees(degrees, s, c);
    return SVec3(z * s + x * c, y, z * c - x * s);
}

// Example: (1,0,0) turned by 90 gives s 1 and c close to 0, so the result is about (0,1,0).
SVec3 SVec3::rotateZ(const float& degrees) const {
    float s, c;
    SinCosDegrees(degrees, s, c);
    return SVec3(x * c - y * s, x * s + y * c, z);
}

SVec3 SVec3::round() const {
    return SVec3(std::round(x), std::round(y), std::round(z));
}

ORV_REFLECT_VALUE_CLASS(SVec3, SDynamicValueObject);
ORV_REFLECT_FIELDS(SVec3) {
    ORV_FIELD(x);
    ORV_FIELD(y);
    ORV_FIELD(z);
}

U8String SVec3::toString() const {
    return ValueText::JoinFloats({x, y, z}, 0);
}

// A syntax error resets all three components to zero, and an empty list leaves the fields as they
// were. Example: "2" gives (2,2,2), and "1,2" gives (1,2,0).
bool SVec3::fromString(const U8String& text) {
    ValueText::Items items;
    if (!ValueText::Read(text, items)) {
        *this = SVec3();
        return false;
    }
    const int n = items.size();
    if (n == 1) {
        x = y = z = ValueText::Float(items, 0);
    } else if (n >= 2) {
        x = ValueText::Float(items, 0);
        y = ValueText::Float(items, 1);
        z = n >= 3 ? ValueText::Float(items, 2) : 0.0f;
    }
    return true;
}

} // namespace Orv
