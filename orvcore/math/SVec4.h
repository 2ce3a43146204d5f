/*
 * A four-component float vector with the same component-wise and scalar arithmetic as SVec3, a
 * product with a full 4x4 matrix, a conversion down to SVec3, and a text form that overrides
 * SDynamicValueObject's.
 */
#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include "orvcore/math/SVec3.h"

namespace Orv {

// Declared only; the matrix product takes it by reference, and SVec4.cpp includes the full class.
class SMatrix4x4;

// Four-component float vector.
class SVec4 : public SDynamicValueObject {
    ORV_REFLECT_BODY(SVec4);

public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    SVec4() = default;
    SVec4(const float& v) : x(v), y(v), z(v) {} // w stays 0
    // w stays 0 here as well, so when this vector is multiplied by a matrix, row 3 of the matrix
    // contributes nothing.
    SVec4(const float& x_, const float& y_, const float& z_) : x(x_), y(y_), z(z_) {}
    SVec4(const float& x_, const float& y_, const float& z_, const float& w_) : x(x_), y(y_), z(z_), w(w_) {}

    SVec4 operator+(const SVec4& o) const { return SVec4(x + o.x, y + o.y, z + o.z, w + o.w); }
    SVec4 operator-(const SVec4& o) const { return SVec4(x - o.x, y - o.y, z - o.z, w - o.w); }
    SVec4 operator*(const SVec4& o) const { return SVec4(x * o.x, y * o.y, z * o.z, w * o.w); }
    SVec4 operator/(const SVec4& o) const { return SVec4(x / o.x, y / o.y, z / o.z, w / o.w); }
    SVec4 operator+(float v) const { return SVec4(x + v, y + v, z + v, w + v); }
    SVec4 operator-(float v) const { return SVec4(x - v, y - v, z - v, w - v); }
    SVec4 operator*(float v) const { return SVec4(x * v, y * v, z * v, w * v); }
    SVec4 operator/(float v) const { return SVec4(x / v, y / v, z / v, w / v); }
    SVec4 operator-() const { return SVec4(-x, -y, -z, -w); }
    SVec4& operator+=(const SVec4& o);
    SVec4& operator-=(const SVec4& o);
    SVec4& operator*=(const SVec4& o);
    SVec4& operator/=(const SVec4& o);
    SVec4& operator+=(float v);
    SVec4& operator-=(float v);
    SVec4& operator*=(float v);
    SVec4& operator/=(float v);
    // Exact comparison of all four fields; any NaN makes it false.
    bool operator==(const SVec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const SVec4& o) const { return !(*this == o); }
    // Row vector times the matrix: component j = x*m(0,j) + y*m(1,j) + z*m(2,j) + w*m(3,j).
    SVec4 operator*(const SMatrix4x4& m) const;

    bool equals(const SVec4& o, float tolerance) const;
    // Drops w without dividing by it.
    SVec3 toVec3() const { return SVec3(x, y, z); }

    // Text form: the fields separated by "," without blanks.
    U8String toString() const override;
    // One item sets all four fields. Two to four items fill the fields from x onwards, and any
    // field left over becomes 0.
    bool fromString(const U8String& text) override;
};

} // namespace Orv
