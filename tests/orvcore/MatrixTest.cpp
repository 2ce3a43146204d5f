/*
 * Tests SMatrix4x4, which is indexed [row][column] with rows stored back to back. Products treat
 * vectors as columns, so the right operand acts first, while TransformCoord instead takes the
 * vector as a row. Apply computes M * v for a column vector and Near compares elementwise within a
 * tolerance; together they show what the builders, the inverse and the projections do to points.
 * SRotator's componentwise operators are checked last.
 */
#include "orvcore/math/SMatrix4x4.h"
#include "orvcore/math/SRotator.h"
#include "orvcore/math/SVec3.h"
#include "orvcore/math/SVec4.h"

#include <gtest/gtest.h>

#include <cmath>

using Orv::SMatrix4x4;
using Orv::SRotator;
using Orv::SVec3;
using Orv::SVec4;

namespace {

// Column vector: M * v.
SVec4 Apply(const SMatrix4x4& m, const SVec4& v) {
    // Each output component is the dot product of matrix row i with the input, the column-vector
    // convention every expectation below relies on.
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i] += m[i][j] * in[j];
    return SVec4(out[0], out[1], out[2], out[3]);
}

bool Near(const SMatrix4x4& a, const SMatrix4x4& b, float tolerance) {
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            if (std::fabs(a[i][j] - b[i][j]) > tolerance)
                return false;
    return true;
}

} // namespace

TEST(MatrixTest, ConstructionAndStorageOrder) {
    // A default-constructed matrix is all zeros, not the identity.
    const SMatrix4x4 zero;
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            EXPECT_EQ(zero[i][j], 0.0f);
    const float rows[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    const SMatrix4x4 m(rows);
    EXPECT_EQ(m[1][2], 7.0f);
    EXPECT_EQ(&m[1][0] - &m[0][0], 4); // rows follow each other
    // Missing rows and missing entries in the brace lists are zero.
    const SMatrix4x4 partial({{1, 2}, {}, {0, 0, 5}});
    EXPECT_EQ(partial[0][1], 2.0f);
    EXPECT_EQ(partial[2][2], 5.0f);
    EXPECT_EQ(partial[3][3], 0.0f);
    SMatrix4x4 copy;
    copy.setData(rows);
    EXPECT_EQ(copy, m);
    EXPECT_EQ(SMatrix4x4::Identity() * m, m);
    EXPECT_EQ(m * SMatrix4x4::Identity(), m);
    EXPECT_EQ(SMatrix4x4::Transpose(m)[0][1], 5.0f);
}

TEST(MatrixTest, ProductAppliesRightOperandFirst) {
    const SMatrix4x4 t = SMatrix4x4::Translation3D(SVec3(10, 0, 0));
    const SMatrix4x4 s = SMatrix4x4::Scale3D(SVec3(2, 2, 2));
    // Scale first, then translate.
    EXPECT_EQ(Apply(t * s, SVec4(1, 1, 1, 1)), SVec4(12, 2, 2, 1));
    EXPECT_EQ(Apply(s * t, SVec4(1, 1, 1, 1)), SVec4(22, 2, 2, 1));
}

TEST(MatrixTest, BuildersAreForColumnVectors) {
    EXPECT_EQ(Apply(SMatrix4x4::Translation3D(SVec3(1, 2, 3)), SVec4(0, 0, 0, 1)), SVec4(1, 2, 3, 1));
    // Angles are in degrees and each rotation turns counterclockwise about its axis: Z takes x to
    // y, X takes y to z and Y takes z to x.
    EXPECT_TRUE(Apply(SMatrix4x4::RotationZ(90), SVec4(1, 0, 0, 1)).equals(SVec4(0, 1, 0, 1), 1e-6f));
    EXPECT_TRUE(Apply(SMatrix4x4::RotationX(90), SVec4(0, 1, 0, 1)).equals(SVec4(0, 0, 1, 1), 1e-6f));
    EXPECT_TRUE(Apply(SMatrix4x4::RotationY(90), SVec4(0, 0, 1, 1)).equals(SVec4(1, 0, 0, 1), 1e-6f));
    // The matrices turn the same way as the vector rotations.
    const SVec3 v(0.3f, -1.2f, 2.0f);
    const SVec4 viaMatrix = Apply(SMatrix4x4::RotationY(33), SVec4(v.x, v.y, v.z, 1));
    EXPECT_TRUE(viaMatrix.toVec3().equals(v.rotateY(33), 1e-6f));
}

TEST(MatrixTest, TransformCoordTreatsTheVectorAsARow) {
    // TransformCoord multiplies a row vector by the matrix, so a translation must sit in the
    // bottom row; hence the transpose. It also divides by the resulting w: with w scaled by 2, (4,
    // 6, 8) comes out halved.
    const SMatrix4x4 t = SMatrix4x4::Transpose(SMatrix4x4::Translation3D(SVec3(1, 2, 3)));
    EXPECT_EQ(SMatrix4x4::TransformCoord(SVec3(0, 0, 0), t), SVec3(1, 2, 3));
    SMatrix4x4 w({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 2}});
    EXPECT_EQ(SMatrix4x4::TransformCoord(SVec3(4, 6, 8), w), SVec3(2, 3, 4));
}

TEST(MatrixTest, Inverse) {
    bool singular = false;
    float det = 0;
    const SMatrix4x4 zeroRow({{1, 2, 3, 4}, {0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}});
    // The zero row makes the determinant 0. Inverse then returns the identity, sets the singular
    // flag and reports the determinant as 0.
    EXPECT_EQ(SMatrix4x4::Inverse(zeroRow, &singular, &det), SMatrix4x4::Identity());
    EXPECT_TRUE(singular);
    EXPECT_EQ(det, 0.0f);

    singular = false;
    // The determinant of Scale3D(2, 4, 8) is 2 * 4 * 8 = 64, and the inverse holds the reciprocal
    // scales.
    EXPECT_EQ(SMatrix4x4::Inverse(SMatrix4x4::Scale3D(SVec3(2, 4, 8)), &singular, &det),
              SMatrix4x4::Scale3D(SVec3(0.5f, 0.25f, 0.125f)));
    EXPECT_FALSE(singular);
    EXPECT_EQ(det, 64.0f);

    const SMatrix4x4 m = SMatrix4x4::Translation3D(SVec3(3, -2, 5)) * SMatrix4x4::RotationZ(30) *
                         SMatrix4x4::RotationX(-70) * SMatrix4x4::Scale3D(SVec3(1.5f, 2, 0.5f));
    // Both out-parameters may be null. Round-off in the composite matrix needs the 1e-5 tolerance,
    // checked for both product orders.
    EXPECT_TRUE(Near(m * SMatrix4x4::Inverse(m, nullptr, nullptr), SMatrix4x4::Identity(), 1e-5f));
    EXPECT_TRUE(Near(SMatrix4x4::Inverse(m, nullptr, nullptr) * m, SMatrix4x4::Identity(), 1e-5f));
}

TEST(MatrixTest, Projections) {
    const SMatrix4x4 ortho = SMatrix4x4::OrthographicOffCenterLH(0, 0, 800, 600, 0, 1);
    // The off-center form maps x from 0..800 to -1..1 and y from 0..600 to 1..-1, flipping y,
    // while z from 0..1 is kept. The RH form gets z = 1 from z = -1.
    EXPECT_EQ(Apply(ortho, SVec4(0, 0, 0, 1)), SVec4(-1, 1, 0, 1));
    EXPECT_EQ(Apply(ortho, SVec4(800, 600, 1, 1)), SVec4(1, -1, 1, 1));
    const SMatrix4x4 orthoRH = SMatrix4x4::OrthographicOffCenterRH(0, 0, 800, 600, 0, 1);
    EXPECT_EQ(Apply(orthoRH, SVec4(800, 600, -1, 1)), SVec4(1, -1, 1, 1));
    const SMatrix4x4 lh = SMatrix4x4::OrthographicLH(4, 2, 1, 3);
    // The point (2, 1, 3) lands on (1, 1, 1). The RH form reaches z = 1 only from z = -3.
    EXPECT_EQ(Apply(lh, SVec4(2, 1, 3, 1)), SVec4(1, 1, 1, 1));
    EXPECT_EQ(Apply(SMatrix4x4::OrthographicRH(4, 2, 1, 3), SVec4(0, 0, -3, 1)).z, 1.0f);

    const SMatrix4x4 p = SMatrix4x4::PerspectiveFovLH(90, 2, 1, 11);
    // The expected scales are 1 in x and 0.5 in y for an angle of 90 and a second argument of 2.
    // With n = 1 and f = 11, the depth terms are f / (f - n) = 1.1 and -2 * f * n / (f - n) =
    // -2.2, and the w row copies z.
    EXPECT_NEAR(p[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(p[1][1], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(p[2][2], 1.1f);
    EXPECT_FLOAT_EQ(p[2][3], -2.2f);
    EXPECT_EQ(p[3][2], 1.0f);
    EXPECT_EQ(p[3][3], 0.0f);
    // Here z' = 1.1 * 1 - 2.2 = -1.1 and w' = 1.
    const SVec4 nearPoint = Apply(p, SVec4(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(nearPoint.z / nearPoint.w, -1.1f); // -f/(f-n), from the factor 2
    const SMatrix4x4 rh = SMatrix4x4::PerspectiveFovRH(90, 2, 1, 11);
    // The RH form negates the z scale but keeps the offset and the +1 in the w row.
    EXPECT_FLOAT_EQ(rh[2][2], -1.1f);
    EXPECT_FLOAT_EQ(rh[2][3], -2.2f);
    EXPECT_EQ(rh[3][2], 1.0f);
}

TEST(MatrixTest, Rotator) {
    EXPECT_EQ(SRotator(), SRotator(0, 0, 0));
    // One argument fills all three components, and the operators work component by component.
    EXPECT_EQ(SRotator(5), SRotator(5, 5, 5));
    EXPECT_EQ(SRotator(1, 2, 3) + SRotator(1, 1, 1), SRotator(2, 3, 4));
    EXPECT_EQ(SRotator(4, 6, 8) / SRotator(2, 2, 2), SRotator(2, 3, 4));
    EXPECT_NE(SRotator(1, 2, 3), SRotator(1, 2, 4));
}
