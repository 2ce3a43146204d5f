/*
 * Thin wrappers over <cmath> for int, int64, float and double, plus two geometry helpers: 2D line
 * intersection and corner bisectors. Atan2, Ceil, Floor, Sin, Cos and Sqrt on float widen to
 * double, call the double routine and narrow the result. The *ToInt helpers round in floating
 * point first and then pass the result through TruncToInt, so out-of-range and NaN inputs give a
 * defined int.
 */
#include "orvcore/math/SMath.h"

#include "orvcore/math/SVec2.h"
#include "orvcore/math/SVec3.h"

#include <cmath>
#include <limits>

namespace Orv {

namespace {

// Truncating conversion that stays defined outside the int range (saturates; NaN gives 0).
int TruncToInt(double v) {
    // NaN compares false with both bounds below, so it must be caught first or it would reach the
    // cast, whose result is undefined for NaN.
    if (std::isnan(v))
        return 0;
    // 2147483647.0 is exact in double; anything at or above it, +infinity included, saturates (3e9
    // gives INT_MAX).
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

} // namespace

int SMath::Abs(int v) {
    // Negating through unsigned wraps modulo 2^32 instead of overflowing; for INT_MIN the wrapped
    // value converts back to INT_MIN.
    return v < 0 ? static_cast<int>(0u - static_cast<unsigned>(v)) : v;
}
int64_t SMath::Abs(int64_t v) {
    return v < 0 ? static_cast<int64_t>(uint64_t{0} - static_cast<uint64_t>(v)) : v;
}
float SMath::Abs(float v) {
    return std::fabs(v);
}
double SMath::Abs(double v) {
    return std::fabs(v);
}

float SMath::Atan2(float y, float x) {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
double SMath::Atan2(double y, double x) {
    return std::atan2(y, x);
}

float SMath::Ceil(float v) {
    return static_cast<float>(std::ceil(static_cast<double>(v)));
}
double SMath::Ceil(double v) {
    return std::ceil(v);
}
float SMath::Floor(float v) {
    return static_cast<float>(std::floor(static_cast<double>(v)));
}
double SMath::Floor(double v) {
    return std::floor(v);
}
int SMath::CeilToInt(float v) {
    return TruncToInt(Ceil(v));
}
int SMath::CeilToInt(double v) {
    return TruncToInt(Ceil(v));
}
int SMath::FloorToInt(float v) {
    return TruncToInt(Floor(v));
}
int SMath::FloorToInt(double v) {
    return TruncToInt(Floor(v));
}

float SMath::Round(float v) {
    return std::round(v);
}
double SMath::Round(double v) {
    return std::round(v);
}
int SMath::RoundToInt(float v) {
    return TruncToInt(Round(v));
}
int SMath::RoundToInt(double v) {
    return TruncToInt(Round(v));
}

float SMath::Sin(float radians) {
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}
double SMath::Sin(double radians) {
    return std::sin(radians);
}
float SMath::Cos(float radians) {
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}
double SMath::Cos(double radians) {
    return std::cos(radians);
}

float SMath::Sqrt(float v) {
    return static_cast<float>(std::sqrt(static_cast<double>(v)));
}
double SMath::Sqrt(double v) {
    return std::sqrt(v);
}
float SMath::InvSqrt(float v) {
    return 1.0f / Sqrt(v);
}
double SMath::InvSqrt(double v) {
    return 1.0 / std::sqrt(v);
}

float SMath::DegToRad(float degrees) {
    return degrees * 0.017453292f;
}
double SMath::DegToRad(double degrees) {
    return degrees * 0.01745329222222;
}
float SMath::RadToDeg(float radians) {
    return radians * 57.29578f;
}
double SMath::RadToDeg(double radians) {
    return radians * 57.29578049044297;
}

SVec2 SMath::TwoLineIntersection(const SVec2& a1, const SVec2& a2, const SVec2& b1, const SVec2& b2) {
    const float A1 = a2.y - a1.y;
    const float B1 = a1.x - a2.x;
    const float C1 = A1 * a1.x + B1 * a1.y;
    const float A2 = b2.y - b1.y;
    const float B2 = b1.x - b2.x;
    const float C2 = A2 * b1.x + B2 * b1.y;
    // Each line is kept as A*x + B*y = C and solved by Cramer's rule. Example: a through
    // (0,0),(1,1) gives 1,-1,0; b through (0,1),(1,0) gives -1,-1,-1; det = -2 and the point is
    // (0.5, 0.5). Only an exactly zero det counts as parallel.
    const float det = A1 * B2 - A2 * B1;
    if (det == 0.0f)
        return SVec2(0.0f, 0.0f);
    return SVec2((B2 * C1 - B1 * C2) / det, (A1 * C2 - A2 * C1) / det);
}

SVec3 SMath::AngleBisector(const SVec3& corner, const SVec3& first, const SVec3& second, float width, float* scale) {
    constexpr float threshold = 1e-8f;
    const SVec3 d1 = (first - corner).normalize(threshold);
    const SVec3 d2 = (second - corner).normalize(threshold);
    SVec3 result = (d1 + d2).normalize(threshold);
    // For z > 0 the normalized sum points into the angle; for z < 0 it is reversed to point out of
    // it.
    const float z = d1.cross(d2).z;
    if (z < 0.0f)
        result = -result;
    if (std::fabs(z) <= 0.01f) {
        // Nearly straight (or folded back): the bisector is the perpendicular of the incoming direction.
        const double quarter = 1.5707963705062866;
        const float c = static_cast<float>(std::cos(quarter));
        const float s = static_cast<float>(std::sin(quarter));
        // A quarter turn counterclockwise in the xy plane: a d1 of (1,0) becomes about (0,1), and
        // z is kept.
        result = SVec3(d1.x * c - d1.y * s, d1.x * s + d1.y * c, d1.z);
    }
    if (scale != nullptr)
        *scale = width / static_cast<float>(std::sqrt(static_cast<double>((1.0f - d1.dot(d2)) * 0.5f)));
    return result;
}

} // namespace Orv
