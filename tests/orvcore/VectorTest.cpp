/*
 * Checks the float vector types with GoogleTest: construction from fewer components, componentwise
 * and scalar arithmetic, exact versus tolerant equality, normalisation, rotation, dot and cross
 * products, rounding, and a row vector multiplied by a 4 x 4 matrix. Each test builds its own
 * values inline, and the tests share no state.
 */
#include "orvcore/math/SMatrix4x4.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/math/SVec3.h"
#include "orvcore/math/SVec4.h"

#include <gtest/gtest.h>

#include <cmath>

using Orv::SVec2;
using Orv::SVec3;
using Orv::SVec4;

TEST(VectorTest, Constructors) {
    EXPECT_EQ(SVec2(3), SVec2(3.0f, 3.0f));
    EXPECT_EQ(SVec2(2.5f), SVec2(2.5f, 2.5f));
    EXPECT_EQ(SVec3(2.0f), SVec3(2, 2, 2));
    EXPECT_EQ(SVec3(1.0f, 2.0f), SVec3(1, 2, 0));
    EXPECT_EQ(SVec3(SVec2(1, 2)), SVec3(1, 2, 0));
    EXPECT_EQ(SVec3(SVec2(1, 2), 3.0f), SVec3(1, 2, 3));
    // A scalar fills x, y and z but leaves w at 0, unlike SVec2 and SVec3, where the scalar fills
    // every component.
    EXPECT_EQ(SVec4(2.0f), SVec4(2, 2, 2, 0));
    EXPECT_EQ(SVec4(1.0f, 2.0f, 3.0f), SVec4(1, 2, 3, 0));
    EXPECT_EQ(SVec4(1, 2, 3, 4).toVec3(), SVec3(1, 2, 3));
    EXPECT_EQ(SVec3(1, 2, 3).toVec2(), SVec2(1, 2));
}

TEST(VectorTest, ComponentwiseArithmetic) {
    EXPECT_EQ(SVec2(1, 2) * SVec2(3, 4), SVec2(3, 8));
    EXPECT_EQ(SVec3(1, 2, 3) / SVec3(2, 4, 6), SVec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(SVec3(1, 2, 3) + 1.0f, SVec3(2, 3, 4));
    EXPECT_EQ(SVec4(1, 2, 3, 4) * 2.0f, SVec4(2, 4, 6, 8)); // w included
    SVec4 v(1, 1, 1, 1);
    v -= 1.0f;
    // Taking 1 from all four components, w included, must give the default-constructed vector, so
    // SVec4() is all zeros.
    EXPECT_EQ(v, SVec4());
    SVec3 a(1, 2, 3);
    a *= SVec3(2, 2, 2);
    a += SVec3(1, 1, 1);
    // The order matters: (1,2,3) times 2 is (2,4,6), and adding 1 gives (3,5,7).
    EXPECT_EQ(a, SVec3(3, 5, 7));
    const SVec2 neg = -SVec2(0.0f, 1.0f);
    // Negating 0 gives -0, which compares equal to 0, so only signbit shows that the sign was
    // flipped.
    EXPECT_TRUE(std::signbit(neg.x));
    const SVec3 d = SVec3(1, 1, 1) / SVec3(0, 1, 1);
    // A zero divisor is not guarded: 1 / 0 gives +inf in x.
    EXPECT_TRUE(std::isinf(d.x));
}

// Here == is exact, so NaN is unequal even to itself. The tolerance in equals is inclusive: a
// difference of 0.5 passes at 0.5 and fails at 0.49.
TEST(VectorTest, EqualityIsExactAndNaNUnequal) {
    const float nan = std::nanf("");
    EXPECT_NE(SVec2(nan, 0), SVec2(nan, 0));
    EXPECT_TRUE(SVec2(1, 1).equals(SVec2(1.5f, 1), 0.5f));
    EXPECT_FALSE(SVec2(1, 1).equals(SVec2(1.5f, 1), 0.49f));
    EXPECT_FALSE(SVec3(nan, 0, 0).equals(SVec3(nan, 0, 0), 1.0f));
    EXPECT_TRUE(SVec4(1, 2, 3, 4).equals(SVec4(1, 2, 3, 4.25f), 0.25f));
}

// (3,4) has length 5 and becomes (0.6,0.8). Lengths too small to trust are left as they are:
// 0.00005 is returned unchanged, while 0.001 is scaled to 1.
TEST(VectorTest, NormalizeWithThreshold) {
    EXPECT_TRUE(SVec2(3, 4).normalize().equals(SVec2(0.6f, 0.8f), 1e-7f));
    EXPECT_EQ(SVec2(0, 0).normalize(), SVec2(0, 0));
    EXPECT_EQ(SVec2(0.00005f, 0).normalize(), SVec2(0.00005f, 0));
    EXPECT_EQ(SVec2(0.001f, 0).normalize(), SVec2(1, 0));
    EXPECT_EQ(SVec3::Normalize(SVec3(0, 0, 2)), SVec3(0, 0, 1));
    // 2² + 3² + 6² = 49, and its square root is 7.
    EXPECT_FLOAT_EQ(SVec3(2, 3, 6).length(), 7.0f);
    EXPECT_FLOAT_EQ(SVec2(3, 4).length(), 5.0f);
}

// Angles are in degrees and turn counter-clockwise. In float, cos 90° is not exactly 0, so x is
// checked with a tolerance. rotateZ keeps z at 5.
TEST(VectorTest, RotationsAreCounterClockwiseAndKeepLength) {
    const SVec2 r = SVec2(1, 0).rotate(90.0f);
    EXPECT_NEAR(r.x, 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(r.y, 1.0f);
    EXPECT_TRUE(SVec3(1, 0, 5).rotateZ(90.0f).equals(SVec3(0, 1, 5), 1e-6f));
    EXPECT_TRUE(SVec3(0, 1, 0).rotateX(90.0f).equals(SVec3(0, 0, 1), 1e-6f));
    EXPECT_TRUE(SVec3(0, 0, 1).rotateY(90.0f).equals(SVec3(1, 0, 0), 1e-6f));
    const SVec3 v(1.5f, -2.0f, 0.75f);
    // The length must be kept for angles below 0 and above 180 as well.
    for (float angle : {13.0f, 90.0f, 200.0f, -45.0f}) {
        EXPECT_NEAR(v.rotateX(angle).length(), v.length(), 1e-5f);
        EXPECT_NEAR(v.rotateY(angle).length(), v.length(), 1e-5f);
        EXPECT_NEAR(v.rotateZ(angle).length(), v.length(), 1e-5f);
    }
}

TEST(VectorTest, DotCrossRound) {
    // The cross product is right-handed (x × y = z), and swapping the operands flips the sign.
    EXPECT_EQ(SVec3::Cross(SVec3(1, 0, 0), SVec3(0, 1, 0)), SVec3(0, 0, 1));
    EXPECT_EQ(SVec3(0, 1, 0).cross(SVec3(1, 0, 0)), SVec3(0, 0, -1));
    // 1·4 + 2·5 + 3·6 = 32. round sends 0.5 to 1 and -0.5 to -1, away from zero, and 1.49 to 1.
    EXPECT_EQ(SVec3::Dot(SVec3(1, 2, 3), SVec3(4, 5, 6)), 32.0f);
    EXPECT_EQ(SVec3(0.5f, -0.5f, 1.49f).round(), SVec3(1, -1, 1));
}

TEST(VectorTest, RowVectorTimesMatrix) {
    // (1,1,1) times m sums the first three rows of the upper-left 3x3: (1+5+9, 2+6+10, 3+7+11) =
    // (15,18,21).
    const Orv::SMatrix4x4 m({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
    EXPECT_EQ(SVec3(1, 1, 1) * m, SVec3(15, 18, 21)); // upper-left 3x3 only
    // (1,0,0,1) picks rows 0 and 3: (1+13, 2+14, 3+15, 4+16) = (14,16,18,20).
    EXPECT_EQ(SVec4(1, 0, 0, 1) * m, SVec4(14, 16, 18, 20));
}
