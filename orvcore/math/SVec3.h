/*
 * A three-component float vector used as a value, with component-wise and scalar arithmetic, dot
 * and cross products, a product with a matrix, rotations about the axes and a text form that
 * overrides SDynamicValueObject's toString and fromString. The fields are public and default to
 * zero, so any constructor that is not given a component leaves it at zero.
 */
#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include "orvcore/math/SVec2.h"

namespace Orv {

// Declared only, so the matrix product can take a reference without this header including the
// matrix header; SVec3.cpp includes the full class.
class SMatrix4x4;

// Three-component float vector.
class SVec3 : public SDynamicValueObject {
    ORV_REFLECT_BODY(SVec3);

public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    SVec3() = default;
    // No constructor is explicit, so a float or an SVec2 converts implicitly wherever an SVec3 is
    // expected. An SVec2 converted this way gains z 0.
    SVec3(const float& v) : x(v), y(v), z(v) {}
    SVec3(const float& x_, const float& y_) : x(x_), y(y_) {}
    SVec3(const float& x_, const float& y_, const float& z_) : x(x_), y(y_), z(z_) {}
    SVec3(const SVec2& v) : x(v.x), y(v.y) {}
    SVec3(const SVec2& v, const float& z_) : x(v.x), y(v.y), z(z_) {}

    SVec3 operator+(const SVec3& o) const { return SVec3(x + o.x, y + o.y, z + o.z); }
    SVec3 operator-(const SVec3& o) const { return SVec3(x - o.x, y - o.y, z - o.z); }
    SVec3 operator*(const SVec3& o) const { return SVec3(x * o.x, y * o.y, z * o.z); } // per component
    SVec3 operator/(const SVec3& o) const { return SVec3(x / o.x, y / o.y, z / o.z); } // per component, IEEE
    SVec3 operator+(float v) const { return SVec3(x + v, y + v, z + v); }
    SVec3 operator-(float v) const { return SVec3(x - v, y - v, z - v); }
    SVec3 operator*(float v) const { return SVec3(x * v, y * v, z * v); }
    SVec3 operator/(float v) const { return SVec3(x / v, y / v, z / v); }
    SVec3 operator-() const { return SVec3(-x, -y, -z); }
    SVec3& operator+=(const SVec3& o);
    SVec3& operator-=(const SVec3& o);
    SVec3& operator*=(const SVec3& o);
    SVec3& operator/=(const SVec3& o);
    SVec3& operator+=(float v);
    SVec3& operator-=(float v);
    SVec3& operator*=(float v);
    SVec3& operator/=(float v);
    // Exact comparison: 0 and -0 are equal, and a NaN component makes the result false. Use equals
    // when a tolerance is needed.
    bool operator==(const SVec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const SVec3& o) const { return !(*this == o); }
    // Row vector times the upper-left 3x3 block of `m` (no translation, no division).
    SVec3 operator*(const SMatrix4x4& m) const;

    bool equals(const SVec3& o, float tolerance) const;
    float length() const;
    static float Length(const SVec3& v) { return v.length(); }
    // Example: (1,2,3) dot (4,5,6) = 4 + 10 + 18 = 32.
    float dot(const SVec3& o) const { return x * o.x + y * o.y + z * o.z; }
    static float Dot(const SVec3& a, const SVec3& b) { return a.dot(b); }
    // Right-handed cross product this x o.
    SVec3 cross(const SVec3& o) const { return SVec3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x); }
    static SVec3 Cross(const SVec3& a, const SVec3& b) { return a.cross(b); }
    // Returns a unit vector unless the squared length is not above threshold or is NaN; in those
    // cases the vector comes back unchanged.
    SVec3 normalize(float threshold = 1e-8f) const;
    static SVec3 Normalize(const SVec3& v, float threshold = 1e-8f) { return v.normalize(threshold); }
    // Counter-clockwise about the axis when it points towards the viewer; angles in degrees.
    SVec3 rotateX(const float& degrees) const;
    SVec3 rotateY(const float& degrees) const;
    SVec3 rotateZ(const float& degrees) const;
    // Halves away from zero.
    SVec3 round() const;
    SVec2 toVec2() const { return SVec2(x, y); }

    // Text form: the fields separated by "," without blanks.
    U8String toString() const override;
    // One item sets all three components, two items set x and y with z 0, and three or more set x,
    // y and z. An empty list leaves the fields as they were, while a syntax error zeroes them and
    // gives false.
    bool fromString(const U8String& text) override;
};

} // namespace Orv
