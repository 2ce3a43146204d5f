#pragma once

#include <cstdint>

namespace Orv {

class SVec2;
class SVec3;

// Scalar helpers used across the libraries instead of <cmath> directly. Angles are radians for Sin, Cos and
// Atan2 only; everything else in the toolkit takes degrees.
class SMath {
public:
    SMath() = delete;

    // The most negative value comes back unchanged (two's-complement negation).
    static int Abs(int v);
    static int64_t Abs(int64_t v);
    static float Abs(float v);
    static double Abs(double v);

    static float Atan2(float y, float x); // radians
    static double Atan2(double y, double x);

    static float Ceil(float v);
    static double Ceil(double v);
    static float Floor(float v);
    static double Floor(double v);
    static int CeilToInt(float v);
    static int CeilToInt(double v);
    static int FloorToInt(float v);
    static int FloorToInt(double v);

    // Halves away from zero.
    static float Round(float v);
    static double Round(double v);
    static int RoundToInt(float v);
    static int RoundToInt(double v);

    static float Sin(float radians);
    static double Sin(double radians);
    static float Cos(float radians);
    static double Cos(double radians);

    static float Sqrt(float v); // negative gives NaN
    static double Sqrt(double v);
    // Exactly 1 / Sqrt(v): 0 gives +infinity.
    static float InvSqrt(float v);
    static double InvSqrt(double v);

    static float DegToRad(float degrees);
    static double DegToRad(double degrees);
    static float RadToDeg(float radians);
    static double RadToDeg(double radians);

    // Where the infinite line a1-a2 meets the infinite line b1-b2; (0, 0) when they are parallel.
    static SVec2 TwoLineIntersection(const SVec2& a1, const SVec2& a2, const SVec2& b1, const SVec2& b2);
    // Unit bisector of the angle at `corner` between the directions to `first` and `second`; `scale` (may be
    // null) receives the factor by which a line width grows along it.
    static SVec3 AngleBisector(const SVec3& corner, const SVec3& first, const SVec3& second, float width, float* scale);
};

} // namespace Orv
