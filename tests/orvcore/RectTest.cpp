/*
 * Tests the integer and float geometry value types: sizes derived from rectangle edges,
 * conversions to and from SVec2, componentwise operators, and tolerance and NaN handling in
 * comparisons.
 */
#include "orvcore/geometry/SPoint2.h"
#include "orvcore/geometry/SPoint2F.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SRectCornerF.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/geometry/SSizeF.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;

TEST(RectTest, SizesFromEdges) {
    // The size is the third value minus the first and the fourth minus the second, without
    // clamping, so reversed edges give (-3, -3).
    EXPECT_EQ(SRect(10, 20, 30, 60).getSize(), SSize(20, 40));
    EXPECT_EQ(SRect(5, 5, 2, 2).getSize(), SSize(-3, -3));
    EXPECT_EQ(SRectF(0.5f, 1, 2, 4).getSize(), SSizeF(1.5f, 3));
    EXPECT_EQ(SRect(7), SRect(7, 7, 7, 7));
    EXPECT_EQ(SRectCornerF(2), SRectCornerF(2, 2, 2, 2));
}

TEST(RectTest, PointsFromVectors) {
    // Converting a float vector to the integer types truncates toward zero: 1.9 gives 1, -1.9
    // gives -1 and -0.5 gives 0.
    EXPECT_EQ(SPoint2(SVec2(1.9f, -1.9f)), SPoint2(1, -1));
    EXPECT_EQ(SSize(SVec2(2.7f, -0.5f)), SSize(2, 0));
    EXPECT_EQ(SPoint2F(SVec2(1.5f, 2)), SPoint2F(1.5f, 2));
    EXPECT_EQ(SPoint2(3, 4).toVec2(), SVec2(3, 4));
    EXPECT_EQ(SSizeF(1.5f, 2).toVec2(), SVec2(1.5f, 2));
}

TEST(RectTest, ComponentwiseArithmetic) {
    // Integer division truncates, so -7 / 2 is -3.
    EXPECT_EQ(SPoint2(7, -7) / SPoint2(2, 2), SPoint2(3, -3));
    EXPECT_EQ(SPoint2(7, 7) / SPoint2(0, 7), SPoint2(0, 1)); // zero divisor field gives 0, no trap
    EXPECT_EQ(SRect(1, 2, 3, 4) * SRect(2), SRect(2, 4, 6, 8));
    EXPECT_EQ(SRect(1, 2, 3, 4) / SRect(0), SRect(0));
    EXPECT_EQ(-SRect(1, 2, 3, 4), SRect(-1, -2, -3, -4));
    SSize s(10, 20);
    s -= SSize(5);
    s /= SSize(2);
    // (10, 20) minus 5 gives (5, 15), which halved with truncation gives (2, 7).
    EXPECT_EQ(s, SSize(2, 7));
    SRectF r(1, 2, 3, 4);
    r += SRectF(1);
    EXPECT_EQ(r, SRectF(2, 3, 4, 5));
    SRectCornerF c(1, 2, 3, 4);
    c *= SRectCornerF(2);
    EXPECT_EQ(c - SRectCornerF(1), SRectCornerF(1, 3, 5, 7));
    EXPECT_EQ(SPoint2F(1, 2) / SPoint2F(2, 4), SPoint2F(0.5f, 0.5f));
}

TEST(RectTest, EqualityAndTolerance) {
    // The tolerance is inclusive: differences of 2 and 1 pass at 2, while the difference of 2
    // fails at 1.
    EXPECT_TRUE(SSize(10, 10).equals(SSize(12, 9), 2.0f));
    EXPECT_FALSE(SSize(10, 10).equals(SSize(12, 9), 1.0f));
    EXPECT_TRUE(SSizeF(1, 1).equals(SSizeF(1.25f, 0.75f), 0.25f));
    const float nan = std::nanf("");
    // Float equality follows IEEE rules, so a NaN field makes == false and != true even against an
    // identical copy.
    EXPECT_FALSE(SPoint2F(nan, 0) == SPoint2F(nan, 0));
    EXPECT_TRUE(SPoint2F(nan, 0) != SPoint2F(nan, 0));
    EXPECT_FALSE(SRectCornerF(nan) == SRectCornerF(nan));
}
