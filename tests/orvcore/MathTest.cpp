/*
 * Tests SMath's scalar helpers and two geometry routines, pinning results at the edges: halves,
 * out-of-range and NaN inputs, the most negative integers, zero and negative roots, parallel or
 * degenerate lines and folded corners. Float and double overloads are checked side by side where
 * both exist.
 */
#include "orvcore/math/SMath.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/math/SVec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Orv::SMath;
using Orv::SVec2;
using Orv::SVec3;

TEST(MathTest, RoundingHalvesAwayFromZeroAndIntConversions) {
    // Halves round away from zero in both types, so -0.5 gives -1 and 2.5 gives 3, not the even
    // neighbour. CeilToInt(1.0000001) is 2 because the double keeps the tiny fraction.
    EXPECT_EQ(SMath::Round(-0.5f), -1.0f);
    EXPECT_EQ(SMath::Round(2.5), 3.0);
    EXPECT_EQ(SMath::Round(-2.5), -3.0);
    EXPECT_EQ(SMath::RoundToInt(0.5f), 1);
    EXPECT_EQ(SMath::RoundToInt(-0.5), -1);
    EXPECT_EQ(SMath::FloorToInt(-0.5f), -1);
    EXPECT_EQ(SMath::CeilToInt(-0.5f), 0);
    EXPECT_EQ(SMath::CeilToInt(1.0000001), 2);
    EXPECT_EQ(SMath::Floor(-1.5f), -2.0f);
    EXPECT_EQ(SMath::Ceil(-1.5), -1.0);
}

TEST(MathTest, IntConversionsStayDefinedOutOfRange) {
    // Results beyond int clamp to its limits and NaN maps to 0, instead of the undefined behaviour
    // of a plain cast.
    EXPECT_EQ(SMath::RoundToInt(1e20), std::numeric_limits<int>::max());
    EXPECT_EQ(SMath::FloorToInt(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(SMath::CeilToInt(std::nan("")), 0);
}

TEST(MathTest, AbsOfMostNegativeIsUnchanged) {
    // The positive counterpart of the minimum does not fit, so Abs hands the minimum back
    // unchanged.
    EXPECT_EQ(SMath::Abs(std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
    EXPECT_EQ(SMath::Abs(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(SMath::Abs(-7), 7);
    EXPECT_EQ(SMath::Abs(int64_t{-7}), 7);
    EXPECT_EQ(SMath::Abs(-1.5f), 1.5f);
}

TEST(MathTest, SqrtAndInvSqrt) {
    EXPECT_EQ(SMath::InvSqrt(4.0f), 0.5f);
    EXPECT_EQ(SMath::InvSqrt(4.0), 0.5);
    // Zero gives positive infinity and a negative input gives NaN, the same results 1/sqrt would
    // give.
    EXPECT_EQ(SMath::InvSqrt(0.0f), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(SMath::InvSqrt(-1.0f)));
    EXPECT_TRUE(std::isnan(SMath::Sqrt(-1.0)));
}

TEST(MathTest, AngleConversionsUseTheFixedConstants) {
    EXPECT_DOUBLE_EQ(SMath::DegToRad(180.0), 180.0 * 0.01745329222222);
    // The conversion multiplies by a fixed constant, so 180 degrees does not land on the double
    // nearest pi, and callers should not expect exact pi from DegToRad.
    EXPECT_NE(SMath::DegToRad(180.0), 3.141592653589793);
    EXPECT_EQ(SMath::DegToRad(90.0f), 90.0f * 0.017453292f);
    EXPECT_EQ(SMath::RadToDeg(1.0f), 57.29578f);
    EXPECT_EQ(SMath::RadToDeg(1.0), 57.29578049044297);
}

TEST(MathTest, RadianTrigonometry) {
    EXPECT_NEAR(SMath::Sin(1.5707963f), 1.0f, 1e-7f);
    EXPECT_NEAR(SMath::Cos(3.141592653589793), -1.0, 1e-15);
    EXPECT_NEAR(SMath::Atan2(1.0f, -1.0f), 2.3561945f, 1e-6f); // y first: second quadrant
    EXPECT_NEAR(SMath::Atan2(-1.0, -1.0), -2.356194490192345, 1e-15);
}

TEST(MathTest, TwoLineIntersection) {
    EXPECT_EQ(SMath::TwoLineIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0}), SVec2(1, 1));
    // Each line is given by two points. Parallel lines and a line whose two points coincide both
    // return (0, 0), so that result alone cannot be told apart from a real crossing at the origin.
    EXPECT_EQ(SMath::TwoLineIntersection({0, 0}, {1, 0}, {0, 1}, {1, 1}), SVec2(0.0f, 0.0f)); // parallel
    EXPECT_EQ(SMath::TwoLineIntersection({3, 3}, {3, 3}, {0, 1}, {1, 1}), SVec2(0.0f, 0.0f)); // degenerate line
    // The line y = 1 meets x = 2 at (2, 1), compared within a tolerance rather than exactly.
    EXPECT_TRUE(SMath::TwoLineIntersection({0, 1}, {4, 1}, {2, -5}, {2, 9}).equals(SVec2(2, 1), 1e-6f));
}

TEST(MathTest, AngleBisector) {
    const SVec3 corner(0, 0, 0);
    float scale = 0;
    // The neighbours lie along x and y, so the bisector is the unit diagonal and the scale
    // out-parameter becomes 2 * sqrt(2). The expected scales in this test, 2.83, 1 and infinity,
    // match the fourth argument divided by the sine of half the angle between the neighbours.
    SVec3 r = SMath::AngleBisector(corner, SVec3(1, 0, 0), SVec3(0, 1, 0), 2.0f, &scale);
    EXPECT_TRUE(r.equals(SVec3(0.70710677f, 0.70710677f, 0), 1e-6f));
    EXPECT_NEAR(scale, 2.0f * 1.4142135f, 1e-5f);

    // Clockwise turn: the bisector is negated so it keeps to the same side of the path.
    r = SMath::AngleBisector(corner, SVec3(0, 1, 0), SVec3(1, 0, 0), 1.0f, nullptr);
    EXPECT_TRUE(r.equals(SVec3(-0.70710677f, -0.70710677f, 0), 1e-6f));

    // Straight through the corner: the perpendicular of the first direction.
    r = SMath::AngleBisector(corner, SVec3(1, 0, 0), SVec3(-1, 0, 0), 1.0f, &scale);
    EXPECT_TRUE(r.equals(SVec3(0, 1, 0), 1e-6f));
    EXPECT_NEAR(scale, 1.0f, 1e-6f);

    // Both neighbours in one direction: infinite scale.
    SMath::AngleBisector(corner, SVec3(1, 0, 0), SVec3(2, 0, 0), 1.0f, &scale);
    EXPECT_EQ(scale, std::numeric_limits<float>::infinity());
}
