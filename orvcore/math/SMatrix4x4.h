#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include <initializer_list>

namespace Orv {

class SVec3;

// 4x4 float matrix stored row after row: element (row i, column j) is value 4*i + j.
// The builders make matrices for column vectors (p' = M*p, translation in the last column, A*B applies B
// first); TransformCoord and the vector products treat the vector as a row (p' = p*M), so a builder's
// matrix is transposed before points are transformed with it.
class SMatrix4x4 : public SDynamicValueObject {
    ORV_REFLECT_BODY(SMatrix4x4);

public:
    SMatrix4x4(); // all zero, not the identity
    explicit SMatrix4x4(const float (*rows)[4]);
    // List i fills row i from column 0; at most four lists of four values, missing values stay 0.
    SMatrix4x4(std::initializer_list<std::initializer_list<float>> rows);

    void setData(const float (*rows)[4]);
    const float* operator[](unsigned row) const { return m_data[row]; } // no bounds check

    bool operator==(const SMatrix4x4& o) const;
    bool operator!=(const SMatrix4x4& o) const { return !(*this == o); }
    SMatrix4x4 operator*(const SMatrix4x4& o) const;

    static SMatrix4x4 Identity();
    static SMatrix4x4 Translation3D(const SVec3& v);
    static SMatrix4x4 Scale3D(const SVec3& v);
    static SMatrix4x4 RotationX(float degrees);
    static SMatrix4x4 RotationY(float degrees);
    static SMatrix4x4 RotationZ(float degrees);
    static SMatrix4x4 Transpose(const SMatrix4x4& m);
    static SMatrix4x4 OrthographicLH(float width, float height, float zNear, float zFar);
    static SMatrix4x4 OrthographicRH(float width, float height, float zNear, float zFar);
    static SMatrix4x4 OrthographicOffCenterLH(float left, float top, float right, float bottom, float zNear,
                                              float zFar);
    static SMatrix4x4 OrthographicOffCenterRH(float left, float top, float right, float bottom, float zNear,
                                              float zFar);
    static SMatrix4x4 PerspectiveFovLH(float fovDegrees, float ratio, float zNear, float zFar);
    static SMatrix4x4 PerspectiveFovRH(float fovDegrees, float ratio, float zNear, float zFar);

    // A singular matrix gives the identity and sets *singular (when given; never cleared). Otherwise
    // *determinant (when given) receives the determinant.
    static SMatrix4x4 Inverse(const SMatrix4x4& m, bool* singular, float* determinant);
    // Row vector (x, y, z, 1) times m, divided by the resulting w (no test of w).
    static SVec3 TransformCoord(const SVec3& v, const SMatrix4x4& m);

    // Text form: four rows as [a,b,c,d] groups separated by ",", elements in the shortest "%g" form.
    U8String toString() const override;
    // False (matrix unchanged) unless the text has at least four bracketed groups.
    bool fromString(const U8String& text) override;

private:
    float m_data[4][4];
};

} // namespace Orv
