/*
 * Builds, combines, inverts and prints 4x4 float matrices held in a row-major array. The factories
 * start from a zeroed matrix and use the column-vector layout: translation in column 3 and the
 * perspective w term in row 3. operator*, Transpose and Inverse work on the raw array, and
 * TransformCoord reads it as a row-vector transform. toString and fromString pass the array
 * through SStringifyUtil's bracketed-list format, with one bracket per row.
 */
#include "orvcore/math/SMatrix4x4.h"

#include "orvcore/math/SStringifyUtil.h"

#include "orvcore/math/SVec3.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace Orv {

namespace {

// Same degree-to-radian factor as SVec2::rotate; sin and cos are evaluated in double and narrowed.
void SinCosDegrees(float degrees, float& s, float& c) {
    const float radians = degrees * 0.017453292f;
    s = static_cast<float>(std::sin(static_cast<double>(radians)));
    c = static_cast<float>(std::cos(static_cast<double>(radians)));
}

} // namespace

SMatrix4x4::SMatrix4x4() : m_data{} {}

SMatrix4x4::SMatrix4x4(const float (*rows)[4]) : m_data{} {
    setData(rows);
}

SMatrix4x4::SMatrix4x4(std::initializer_list<std::initializer_list<float>> rows) : m_data{} {
    assert(rows.size() <= 4);
    unsigned i = 0;
    for (const auto& row : rows) {
        // Extra lists or values past four are dropped once asserts are compiled out; the zeroed
        // m_data supplies any missing ones.
        if (i >= 4)
            break;
        assert(row.size() <= 4);
        unsigned j = 0;
        for (float v : row) {
            if (j >= 4)
                break;
            m_data[i][j++] = v;
        }
        ++i;
    }
}

void SMatrix4x4::setData(const float (*rows)[4]) {
    // Copies 64 bytes, so rows must point at four complete rows.
    std::memcpy(m_data, rows, sizeof(m_data));
}

bool SMatrix4x4::operator==(const SMatrix4x4& o) const {
    // Written as !(a == b) so a NaN element makes the matrices unequal, while 0 and -0 compare
    // equal.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(m_data[i][j] == o.m_data[i][j]))
                return false;
    return true;
}

SMatrix4x4 SMatrix4x4::operator*(const SMatrix4x4& o) const {
    SMatrix4x4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // r[i][j] is the sum over k of this[i][k] * o[k][j], with the terms added in the order
            // k = 1, 0, 2, 3; another order changes float rounding.
            float sum = m_data[i][1] * o.m_data[1][j] + m_data[i][0] * o.m_data[0][j];
            sum += m_data[i][2] * o.m_data[2][j];
            sum += m_data[i][3] * o.m_data[3][j];
            r.m_data[i][j] = sum;
        }
    }
    return r;
}

SMatrix4x4 SMatrix4x4::Identity() {
    return SMatrix4x4({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
}

SMatrix4x4 SMatrix4x4::Translation3D(const SVec3& v) {
    return SMatrix4x4({{1, 0, 0, v.x}, {0, 1, 0, v.y}, {0, 0, 1, v.z}, {0, 0, 0, 1}});
}

SMatrix4x4 SMatrix4x4::Scale3D(const SVec3& v) {
    return SMatrix4x4({{v.x, 0, 0, 0}, {0, v.y, 0, 0}, {0, 0, v.z, 0}, {0, 0, 0, 1}});
}

SMatrix4x4 SMatrix4x4::RotationX(float degrees) {
    float s, c;
    SinCosDegrees(degrees, s, c);
    // With 90 degrees this sends the column vector (0,1,0) to about (0,0,1).
    return SMatrix4x4({{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}, {0, 0, 0, 1}});
}

SMatrix4x4 SMatrix4x4::RotationY(float degrees) {
    float s, c;
    SinCosDegrees(degrees, s, c);
    return SMatrix4x4({{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}, {0, 0, 0, 1}});
}

SMatrix4x4 SMatrix4x4::RotationZ(float degrees) {
    float s, c;
    SinCosDegrees(degrees, s, c);
    // With 90 degrees this sends the column vector (1,0,0) to about (0,1,0).
    return SMatrix4x4({{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
}

SMatrix4x4 SMatrix4x4::Transpose(const SMatrix4x4& m) {
    SMatrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m_data[i][j] = m.m_data[j][i];
    return r;
}

SMatrix4x4 SMatrix4x4::OrthographicLH(float width, float height, float zNear, float zFar) {
    SMatrix4x4 r;
    r.m_data[0][0] = 2.0f / width;
    r.m_data[1][1] = 2.0f / height;
    // Depth maps zNear to 0 and zFar to 1. Example: n = 1, f = 11 gives scale 0.1 and offset -0.1,
    // so z = 6 lands on 0.5.
    r.m_data[2][2] = 1.0f / (zFar - zNear);
    r.m_data[2][3] = -zNear / (zFar - zNear);
    r.m_data[3][3] = 1.0f;
    return r;
}

SMatrix4x4 SMatrix4x4::OrthographicRH(float width, float height, float zNear, float zFar) {
    SMatrix4x4 r;
    r.m_data[0][0] = 2.0f / width;
    r.m_data[1][1] = 2.0f / height;
    // Right-handed depth: (z + n) / (n - f) is 0 at z = -zNear and 1 at z = -zFar.
    r.m_data[2][2] = 1.0f / (zNear - zFar);
    r.m_data[2][3] = zNear / (zNear - zFar);
    r.m_data[3][3] = 1.0f;
    return r;
}

SMatrix4x4 SMatrix4x4::OrthographicOffCenterLH(float left, float top, float right, float bottom, float zNear,
                                               float zFar) {
    SMatrix4x4 r;
    r.m_data[0][0] = 2.0f / (right - left);
    // x = left maps to -1 and x = right to 1; the y terms map top to 1 and bottom to -1.
    r.m_data[0][3] = -(left + right) / (right - left);
    r.m_data[1][1] = 2.0f / (top - bottom);
    r.m_data[1][3] = -(top + bottom) / (top - bottom);
    r.m_data[2][2] = 1.0f / (zFar - zNear);
    r.m_data[2][3] = -zNear / (zFar - zNear);
    r.m_data[3][3] = 1.0f;
    return r;
}

SMatrix4x4 SMatrix4x4::OrthographicOffCenterRH(float left, float top, float right, float bottom, float zNear,
                                               float zFar) {
    // Keeps the left-handed x and y terms and replaces only the depth terms with those of
    // OrthographicRH.
    SMatrix4x4 r = OrthographicOffCenterLH(left, top, right, bottom, zNear, zFar);
    r.m_data[2][2] = 1.0f / (zNear - zFar);
    r.m_data[2][3] = zNear / (zNear - zFar);
    return r;
}

namespace {

float PerspectiveScale(float fovDegrees) {
    const float half = fovDegrees * 0.5f;
    const float radians = static_cast<float>(static_cast<double>(half) * 3.141592653589793 / 180.0);
    const float c = static_cast<float>(std::cos(static_cast<double>(radians)));
    const float s = static_cast<float>(std::sin(static_cast<double>(radians)));
    // Cotangent of half the field of view: 90 degrees gives 1, and a field of 0 divides by a zero
    // sine.
    return c / s;
}

} // namespace

SMatrix4x4 SMatrix4x4::PerspectiveFovLH(float fovDegrees, float ratio, float zNear, float zFar) {
    const float k = PerspectiveScale(fovDegrees);
    SMatrix4x4 r;
    r.m_data[0][0] = k;
    // x scales by k and y by k / ratio (fov 90 with ratio 2 gives 1 and 0.5); [3][2] = 1 copies
    // the input z into w for the divide.
    r.m_data[1][1] = k / ratio;
    r.m_data[2][2] = zFar / (zFar - zNear);
    r.m_data[2][3] = -2.0f * zNear * zFar / (zFar - zNear);
    r.m_data[3][2] = 1.0f;
    return r;
}

SMatrix4x4 SMatrix4x4::PerspectiveFovRH(float fovDegrees, float ratio, float zNear, float zFar) {
    const float k = PerspectiveScale(fovDegrees);
    SMatrix4x4 r;
    r.m_data[0][0] = k;
    r.m_data[1][1] = k / ratio;
    r.m_data[2][2] = zFar / (zNear - zFar);
    r.m_data[2][3] = 2.0f * zNear * zFar / (zNear - zFar);
    r.m_data[3][2] = 1.0f;
    return r;
}

SMatrix4x4 SMatrix4x4::Inverse(const SMatrix4x4& m, bool* singular, float* determinant) {
    // Inverse via the adjugate: each 3x3 cofactor is expanded from shared 2x2 minors of rows 2-3
    // (for rows 0-1) or rows 0-1 (for rows 2-3), so each minor is computed once.
    const auto& a = m.m_data;
    // 2x2 minors of the two lower rows.
    const float c0 = a[2][0] * a[3][1] - a[2][1] * a[3][0];
    const float c1 = a[2][0] * a[3][2] - a[2][2] * a[3][0];
    const float c2 = a[2][0] * a[3][3] - a[2][3] * a[3][0];
    const float c3 = a[2][1] * a[3][2] - a[2][2] * a[3][1];
    const float c4 = a[2][1] * a[3][3] - a[2][3] * a[3][1];
    const float c5 = a[2][2] * a[3][3] - a[2][3] * a[3][2];
    // 2x2 minors of the two upper rows, for the cofactors of the lower rows.
    const float s0 = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    const float s1 = a[0][0] * a[1][2] - a[0][2] * a[1][0];
    const float s2 = a[0][0] * a[1][3] - a[0][3] * a[1][0];
    const float s3 = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    const float s4 = a[0][1] * a[1][3] - a[0][3] * a[1][1];
    const float s5 = a[0][2] * a[1][3] - a[0][3] * a[1][2];

    // Cofactors C(i, j).
    float cof[4][4];
    cof[0][0] = a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3;
    cof[0][1] = -(a[1][0] * c5 - a[1][2] * c2 + a[1][3] * c1);
    cof[0][2] = a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0;
    cof[0][3] = -(a[1][0] * c3 - a[1][1] * c1 + a[1][2] * c0);
    cof[1][0] = -(a[0][1] * c5 - a[0][2] * c4 + a[0][3] * c3);
    cof[1][1] = a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1;
    cof[1][2] = -(a[0][0] * c4 - a[0][1] * c2 + a[0][3] * c0);
    cof[1][3] = a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0;
    cof[2][0] = a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3;
    cof[2][1] = -(a[3][0] * s5 - a[3][2] * s2 + a[3][3] * s1);
    cof[2][2] = a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0;
    cof[2][3] = -(a[3][0] * s3 - a[3][1] * s1 + a[3][2] * s0);
    cof[3][0] = -(a[2][1] * s5 - a[2][2] * s4 + a[2][3] * s3);
    cof[3][1] = a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1;
    cof[3][2] = -(a[2][0] * s4 - a[2][1] * s2 + a[2][3] * s0);
    cof[3][3] = a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0;

    const float det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2] + a[0][3] * cof[0][3];
    // Only an exact zero counts as singular; a nearly singular matrix still inverts, into very
    // large elements.
    if (det == 0.0f) {
        if (singular != nullptr)
            *singular = true;
        return Identity();
    }
    if (determinant != nullptr)
        *determinant = det;
    const float inv = 1.0f / det;
    SMatrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m_data[i][j] = cof[j][i] * inv;
    return r;
}

SVec3 SMatrix4x4::TransformCoord(const SVec3& v, const SMatrix4x4& m) {
    const auto& a = m.m_data;
    // Column 3 supplies w and row 3 the translation. Example: with
    // Transpose(Translation3D((1,2,3))), row 3 is (1,2,3,1) and column 3 is (0,0,0,1), so (x,y,z)
    // becomes (x+1, y+2, z+3) with w = 1.
    const float w = v.x * a[0][3] + v.y * a[1][3] + v.z * a[2][3] + a[3][3];
    return SVec3((v.x * a[0][0] + v.y * a[1][0] + v.z * a[2][0] + a[3][0]) / w,
                 (v.x * a[0][1] + v.y * a[1][1] + v.z * a[2][1] + a[3][1]) / w,
                 (v.x * a[0][2] + v.y * a[1][2] + v.z * a[2][2] + a[3][2]) / w);
}

ORV_REFLECT_VALUE_CLASS(SMatrix4x4, SDynamicValueObject);
ORV_REFLECT_FIELDS(SMatrix4x4) {}

U8String SMatrix4x4::toString() const {
    // One plain Value per element and one inner list per row, so ComboValue3D yields four
    // bracketed groups.
    SArray<SArray<SStringifyUtil::Value>> rows;
    for (const auto& row : m_data) {
        SArray<SStringifyUtil::Value> items;
        for (float v : row)
            items.append(SStringifyUtil::Value(U8String::FromFloat(v, 0)));
        rows.append(items);
    }
    return SStringifyUtil::ComboValue3D(rows);
}

bool SMatrix4x4::fromString(const U8String& text) {
    SArray<SArray<SStringifyUtil::Value>> rows;
    // Groups past the fourth are ignored.
    if (!SStringifyUtil::ParseValue3D(text, rows, nullptr) || rows.size() < 4)
        return false;
    for (unsigned i = 0; i < 4; ++i) {
        const SArray<SStringifyUtil::Value>& row = rows[i];
        if (row.size() < 4)
            continue; // a short row keeps its values
        for (unsigned j = 0; j < 4; ++j)
            m_data[i][j] = row[j].strings.empty() ? 0.0f : row[j].strings[0].toFloat();
    }
    return true;
}

} // namespace Orv
